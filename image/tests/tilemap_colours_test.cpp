// tilemap reading pictures by their colours: rounding to the console's
// colours, the warning and --exact-colours, the palettes' order, the
// palettes given by --palette-in, the choice of palette for each cell, and
// Game Gear colours.
#include <random>
#include <set>

#include "bitmap_kinds.hpp"
#include "png_expect.hpp"
#include "png_writer.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

// A picture of one colour a cell: `cells` colours (r, g, b, a), `across`
// cells wide.
Coloured cellsOf(const std::vector<std::array<uint8_t, 4>>& cells, uint32_t across) {
  Coloured p{8 * across, 8 * uint32_t((cells.size() + across - 1) / across), {}};
  p.rgba.assign(size_t(p.width) * p.height * 4, 0);
  for (size_t n = 0; n < cells.size(); ++n) {
    for (uint32_t y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        const size_t at = 4 * ((8 * (n / across) + y) * p.width + 8 * (n % across) + x);
        std::copy(cells[n].begin(), cells[n].end(), p.rgba.begin() + long(at));
      }
    }
  }
  return p;
}

void setPixel(Coloured& p, uint32_t x, uint32_t y, std::array<uint8_t, 4> c) {
  std::copy(c.begin(), c.end(), p.rgba.begin() + long(4 * (y * p.width + x)));
}

// --- rounding -------------------------------------------------------------

struct Rounded {
  bool gameGear;
  unsigned value;  // in each channel in turn
  unsigned level;
};

void PrintTo(const Rounded& r, std::ostream* out) {
  *out << (r.gameGear ? "Game Gear " : "Master System ") << r.value;
}

class Rounding : public testing::TestWithParam<Rounded> {};

// One colour a picture, the value in one channel: its palette entry.
TEST_P(Rounding, NearestLevelOnEachSideOfTheBoundary) {
  const Rounded& r = GetParam();
  const unsigned bits = r.gameGear ? 4 : 2;
  for (unsigned channel = 0; channel < 3; ++channel) {
    std::array<uint8_t, 4> c{0, 0, 0, 255};
    c[channel] = uint8_t(r.value);
    runner::TempDir dir;
    std::vector<std::string> options = {"--by-colour"};
    if (r.gameGear) options.push_back("--gg");
    const Outputs o = runOn(dir, pngOf(cellsOf({c}, 1), true), options, true);
    EXPECT_EQ(o.result.status, 0);
    const std::vector<unsigned> palette = paletteColours(o.palette, r.gameGear);
    ASSERT_EQ(palette.size(), 16u);
    EXPECT_EQ(palette[0], r.level << (bits * channel)) << "channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, Rounding,
    testing::Values(Rounded{false, 0, 0}, Rounded{false, 42, 0}, Rounded{false, 43, 1},
                    Rounded{false, 127, 1}, Rounded{false, 128, 2}, Rounded{false, 212, 2},
                    Rounded{false, 213, 3}, Rounded{false, 255, 3}, Rounded{true, 8, 0},
                    Rounded{true, 9, 1}, Rounded{true, 25, 1}, Rounded{true, 26, 2},
                    Rounded{true, 127, 7}, Rounded{true, 128, 8}, Rounded{true, 246, 14},
                    Rounded{true, 247, 15}));

// --- the warning and --exact-colours -------------------------------------

struct MovedCase {
  const char* name;
  std::vector<std::array<uint8_t, 4>> cells;
  std::vector<std::string> options;
  int status;
  std::string message;  // after "tilemap: IMAGE: ", or "" for none
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

class Moved : public testing::TestWithParam<MovedCase> {};

TEST_P(Moved, WarnedOrRefused) {
  const MovedCase& c = GetParam();
  runner::TempDir dir;
  runner::writeFile(dir.file("map.bin"), earlier);
  const Outputs o = runOn(dir, pngOf(cellsOf(c.cells, 2)), c.options, true);
  EXPECT_EQ(o.result.status, c.status);
  EXPECT_EQ(o.result.err, c.message.empty() ? "" : "tilemap: " + dir.file("image") + ": " + c.message + "\n");
  EXPECT_EQ(o.result.out, "");
  EXPECT_EQ(o.map == earlier, c.status != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Moved,
    testing::Values(
        MovedCase{"ExactColoursNoWord", {{0, 85, 170, 255}, {255, 255, 255, 255}}, {}, 0, ""},
        MovedCase{"ExactColoursOptionNoWord",
                  {{0, 85, 170, 255}, {255, 0, 0, 255}},
                  {"--exact-colours"},
                  0,
                  ""},
        MovedCase{"ThreeMovedByAtMost42",
                  {{0, 85, 170, 255}, {42, 0, 0, 255}, {128, 0, 0, 255}, {0, 90, 170, 255}},
                  {},
                  0,
                  "warning: 3 colours moved to the nearest Master System colour, by at most 42 in a "
                  "channel"},
        MovedCase{"OneMoved", {{255, 255, 250, 255}}, {}, 0,
                  "warning: 1 colour moved to the nearest Master System colour, by at most 5 in a "
                  "channel"},
        MovedCase{"TransparentPixelsNeverMoved", {{13, 14, 15, 0}, {255, 0, 0, 255}}, {}, 0, ""},
        MovedCase{"GameGearLevels", {{17, 34, 51, 255}, {20, 34, 51, 255}}, {"--gg"}, 0,
                  "warning: 1 colour moved to the nearest Game Gear colour, by at most 3 in a "
                  "channel"},
        MovedCase{"ExactColoursRefusesTheFirstPixel",
                  {{0, 85, 170, 255}, {0, 0, 0, 255}, {43, 0, 0, 255}, {42, 0, 0, 255}},
                  {"--exact-colours"},
                  1,
                  "the pixel at x 0, y 8 is #2B0000, not a Master System colour (the nearest is "
                  "#550000)"},
        MovedCase{"ExactGameGearColours", {{17, 34, 51, 255}, {18, 34, 51, 255}},
                  {"--gg", "--exact-colours"}, 1,
                  "the pixel at x 8, y 0 is #122233, not a Game Gear colour (the nearest is "
                  "#112233)"}),
    [](const testing::TestParamInfo<MovedCase>& i) { return std::string(i.param.name); });

// --- palette order -----------------------------------------------------------

struct OrderCase {
  const char* name;
  Coloured picture;
  std::string palette;  // the file's bytes
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class Order : public testing::TestWithParam<OrderCase> {};

TEST_P(Order, EntriesAsTheColoursFirstAppear) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, pngOf(GetParam().picture), {}, true);
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.palette), runner::hex(GetParam().palette));
  expectDrawnByColours(o, GetParam().picture);
}

std::string padded(std::string bytes, size_t size) {
  bytes.resize(size, '\0');
  return bytes;
}

// Red, green, blue, white at the top left of cells 0 and 1; a pixel row
// first meets blue (cell 1) before green (cell 0's second row).
Coloured readingOrder(bool transparent) {
  Coloured p = cellsOf({{255, 0, 0, 255}, {255, 0, 0, 255}}, 2);
  setPixel(p, 9, 0, {0, 0, 255, 255});
  setPixel(p, 3, 1, {0, 255, 0, 255});
  setPixel(p, 15, 7, {255, 255, 255, 255});
  if (transparent) setPixel(p, 6, 6, {1, 2, 3, 0});
  return p;
}

std::vector<OrderCase> orderCases() {
  return {
      OrderCase{"TopLeftColourFirst", readingOrder(false), padded("\x03\x30\x0C\x3F", 16)},
      OrderCase{"TransparencyEntryZero", readingOrder(true),
                padded(std::string("\x00\x03\x30\x0C\x3F", 5), 16)},
      // 17 colours: the cells of 16 colours each share out as two
      // palettes, each in its own order.
      OrderCase{"TwoPalettesEachInItsCellsOrder",
                [] {
                  std::vector<std::array<uint8_t, 4>> cells;
                  for (unsigned n = 0; n < 17; ++n) {
                    cells.push_back({uint8_t(85 * (n % 4)), uint8_t(85 * (n / 4 % 4)), uint8_t(n < 16 ? 0 : 85), 255});
                  }
                  Coloured p = cellsOf({cells[0], cells[16]}, 2);
                  // Cell 0 holds colours 0 to 15, cell 1 colour 16 and colour 5.
                  for (unsigned n = 0; n < 16; ++n) setPixel(p, n % 8, n / 8, cells[n]);
                  setPixel(p, 15, 7, cells[5]);
                  return p;
                }(),
                [] {
                  std::string bytes;
                  for (unsigned n = 0; n < 16; ++n) bytes.push_back(char((n % 4) | (n / 4 % 4) << 2));
                  return bytes + padded("\x10\x05", 16);
                }()},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, Order, testing::ValuesIn(orderCases()),
                         [](const testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// --- --palette-in ------------------------------------------------------------

struct GivenCase {
  const char* name;
  std::string given;  // the file's bytes
  std::vector<std::string> options;
  std::string palette;  // the palette written, or "" when refused
  std::string message;  // the refusal after "tilemap: PATH: " (see OrderAsTheFileGivesIt)
};

void PrintTo(const GivenCase& c, std::ostream* out) { *out << c.name; }

class Given : public testing::TestWithParam<GivenCase> {};

// Red (cell 0), then blue and red (cell 1).
Coloured givenPicture() {
  Coloured p = cellsOf({{255, 0, 0, 255}, {0, 0, 255, 255}}, 2);
  setPixel(p, 15, 7, {255, 0, 0, 255});
  return p;
}

TEST_P(Given, OrderAsTheFileGivesIt) {
  const GivenCase& c = GetParam();
  runner::TempDir dir;
  runner::writeFile(dir.file("given"), c.given);
  std::vector<std::string> options = c.options;
  options.push_back("--palette-in=" + dir.file("given"));
  const Outputs o = runOn(dir, pngOf(givenPicture()), options, true);
  if (c.palette.empty()) {
    // '@' first: a message about GIVEN; elsewhere: GIVEN's path.
    std::string message = c.message[0] == '@' ? c.message.substr(1) : c.message;
    const size_t at = message.find('@');
    if (at != std::string::npos) message.replace(at, 1, dir.file("given"));
    expectRefusal(o.result, "tilemap: " + dir.file(c.message[0] == '@' ? "given" : "image") + ": " +
                                message);
    return;
  }
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.palette), runner::hex(c.palette));
  if (std::find(c.options.begin(), c.options.end(), "--gg") == c.options.end()) {
    expectDrawnByColours(o, givenPicture());
  }
}

std::string indexedPngWithTable(const std::vector<uint8_t>& rgb) {
  pngtest::Picture p;
  p.samples.assign(64, 0);
  p.plte = rgb;
  return pngtest::encode(p);
}

std::string bitmapWithTable(const std::vector<bmpkinds::Colour>& table) {
  bmpkinds::Art art;
  art.width = 8;
  art.height = 8;
  art.indices.assign(64, 0);
  art.table = table;
  bmpkinds::Kind k;
  k.bits = 4;
  return bmpkinds::bitmapFile(art, k);
}

std::vector<GivenCase> givenCases() {
  const std::string blueThenRed = padded(runner::bytes({0x00, 0x30, 0x03}), 16);
  std::string two = padded("\x03", 16) + padded("\x3F\x30\x03", 16);
  std::string words = padded(std::string("\x00\x00\x00\x0F\x0F\x00", 6), 32);
  return {
      GivenCase{"OnePaletteFile", blueThenRed, {}, blueThenRed, ""},
      // Cell 0 (red) fits the first palette; cell 1 (blue and red) only the
      // second, where red is entry 2.
      GivenCase{"TwoPalettesFile", two, {}, two, ""},
      GivenCase{"GameGearWords", words, {"--gg"}, words, ""},
      GivenCase{"IndexedPngTable", indexedPngWithTable({0, 0, 0, 0, 0, 250, 255, 0, 0}), {},
                blueThenRed, ""},
      GivenCase{"BitmapTable",
                bitmapWithTable({{0, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}}),
                {},
                blueThenRed,
                ""},
      GivenCase{"ColourNotInIt", padded(runner::bytes({0x00, 0x30}), 16), {}, "",
                "the pixel at x 0, y 0 has the colour #FF0000, which @ does not hold"},
      GivenCase{"NoPaletteHoldsTheCell", padded("\x03", 16) + padded("\x30", 16), {}, "",
                "no palette of @ holds every colour of the cell at x 8, y 0"},
      GivenCase{"WrongLength", std::string(17, '\0'), {}, "",
                "@17 bytes: not 16 or 32 Master System colours of a byte each, nor a bitmap or a PNG"},
      GivenCase{"WrongGameGearLength", std::string(16, '\0'), {"--gg"}, "",
                "@16 bytes: not 16 or 32 Game Gear colours of 2 bytes each, nor a bitmap or a PNG"},
      GivenCase{"NotAColourByte", padded(runner::bytes({0x00, 0x30, 0x43}), 16), {}, "",
                "@colour 2 (0x43) is not a Master System colour (00BBGGRR)"},
      GivenCase{"NotAColourWord", padded(std::string("\x00\x00\x00\x1F", 4), 32), {"--gg"}, "",
                "@colour 1 (0x1F00) is not a Game Gear colour (0000BBBBGGGGRRRR)"},
      GivenCase{"TrueColourPicture", pngOf(cellsOf({{0, 0, 0, 255}}, 1)), {}, "",
                "@a picture without a colour table (not indexed) cannot give the palettes"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, Given, testing::ValuesIn(givenCases()),
                         [](const testing::TestParamInfo<GivenCase>& i) { return std::string(i.param.name); });

// An indexed picture read by the order given: its indices no longer count.
TEST(Given, IndexedPictureReadByItsColours) {
  runner::TempDir dir;
  runner::writeFile(dir.file("given"), padded(runner::bytes({0x00, 0x30, 0x03}), 16));
  Indexed picture = pictureOf({solid(7), solid(9)}, 2);
  picture.rgb.assign(256 * 3, 0);
  picture.rgb[21] = 255;  // index 7 red
  picture.rgb[29] = 255;  // index 9 blue
  const Outputs o = runOn(dir, bitmapFile(picture), {"--palette-in=" + dir.file("given")}, true);
  expectSuccess(o.result);
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(o.tiles, patternOf(solid(2)) + patternOf(solid(1)));
}

// --- the choice of palette for each cell -----------------------------------

// A picture of cells of the given colour sets: colour k is the k-th of 64
// distinct console colours, the cell's pixels walking through its set. Cells
// past the last set, in its row, are transparent.
Coloured setsPicture(const std::vector<uint64_t>& sets, uint32_t across) {
  Coloured p{8 * across, 8 * uint32_t((sets.size() + across - 1) / across), {}};
  p.rgba.assign(size_t(p.width) * p.height * 4, 0);
  const auto colour = [](unsigned k) {
    return std::array<uint8_t, 4>{uint8_t(85 * (k % 4)), uint8_t(85 * (k / 4 % 4)), uint8_t(85 * (k / 16)), 255};
  };
  for (size_t n = 0; n < sets.size(); ++n) {
    std::vector<unsigned> colours;
    for (unsigned k = 0; k < 64; ++k) {
      if (sets[n] >> k & 1) colours.push_back(k);
    }
    for (uint32_t i = 0; i < 64; ++i) {
      setPixel(p, 8 * uint32_t(n % across) + i % 8, 8 * uint32_t(n / across) + i / 8,
               colour(colours[i % colours.size()]));
    }
  }
  return p;
}

uint64_t range(unsigned first, unsigned last) {
  uint64_t m = 0;
  for (unsigned c = first; c <= last; ++c) m |= uint64_t{1} << c;
  return m;
}

// Drawn by colours when a choice exists, else refused at the cell the
// brute force finds.
void checkChoice(const Coloured& picture) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, pngOf(picture), {}, true);
  if (refusedWithoutChoice(o, picture, dir)) return;
  expectSuccess(o.result);
  expectDrawnByColours(o, picture);
}

// Cells in reading order fill the first palette with the wrong colours: a
// first-fit pass puts colours 16-23 with 0-7, then cannot place 0 and 8
// together. The palettes 0-15 and 16-31 hold every cell.
TEST(Choice, PlantedSolutionFirstFitMisses) {
  const Coloured picture =
      setsPicture({range(0, 7), range(16, 23), range(8, 15), range(24, 31), (1u << 0) | (1u << 8)}, 5);
  runner::TempDir dir;
  const Outputs o = runOn(dir, pngOf(picture), {}, true);
  expectSuccess(o.result);
  expectDrawnByColours(o, picture);
  EXPECT_EQ(o.palette.size(), 32u);
  // Cells 0, 2 and 4 in one palette, 1 and 3 in the other.
  const std::vector<uint16_t> entries = entriesOf(o.map);
  EXPECT_EQ(entries[0] & 0x800, entries[2] & 0x800);
  EXPECT_EQ(entries[0] & 0x800, entries[4] & 0x800);
  EXPECT_EQ(entries[1] & 0x800, entries[3] & 0x800);
  EXPECT_NE(entries[0] & 0x800, entries[1] & 0x800);
}

struct NoChoiceCase {
  const char* name;
  std::vector<uint64_t> sets;
  std::string message;
};

void PrintTo(const NoChoiceCase& c, std::ostream* out) { *out << c.name; }

class NoChoice : public testing::TestWithParam<NoChoiceCase> {};

TEST_P(NoChoice, RefusedAtTheCell) {
  runner::TempDir dir;
  runner::writeFile(dir.file("tiles.bin"), earlier);
  const Outputs o = runOn(dir, pngOf(setsPicture(GetParam().sets, uint32_t(GetParam().sets.size()))), {}, true);
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + GetParam().message);
  EXPECT_EQ(o.tiles, earlier);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoChoice,
    testing::Values(
        NoChoiceCase{"SeventeenColoursInACell", {range(0, 3), range(4, 20)},
                     "the cell at x 8, y 0 has 17 colours; a palette holds 16"},
        NoChoiceCase{"ThirtyThreeColours", {range(0, 10), range(11, 21), range(0, 3), range(22, 32)},
                     "the picture's 33 colours do not share out over two palettes of 16: no choice "
                     "holds the cells up to the one at x 24, y 0"},
        // 10 + 6 and 10 + 6 until a cell links the two tens.
        NoChoiceCase{"TensLinked",
                     {range(0, 9), range(10, 15), range(16, 25), range(26, 31), range(0, 3),
                      (1u << 0) | (1u << 16), range(4, 6)},
                     "the picture's 32 colours do not share out over two palettes of 16: no choice "
                     "holds the cells up to the one at x 40, y 0"}),
    [](const testing::TestParamInfo<NoChoiceCase>& i) { return std::string(i.param.name); });

TEST(Choice, TransparencyIsEntryZeroOfBoth) {
  // 15 colours and transparency in the first cell, 15 others and
  // transparency in the second: two palettes, both with entry 0 clear.
  Coloured p = setsPicture({range(0, 14), range(15, 29)}, 2);
  setPixel(p, 0, 7, {0, 0, 0, 0});
  setPixel(p, 8, 7, {0, 0, 0, 0});
  runner::TempDir dir;
  const Outputs o = runOn(dir, pngOf(p), {}, true);
  expectSuccess(o.result);
  expectDrawnByColours(o, p);
  ASSERT_EQ(o.palette.size(), 32u);
  // One more colour and it no longer fits.
  setPixel(p, 9, 7, {255, 255, 255, 255});
  checkChoice(p);
}

// Small random pictures, each drawn or refused as trying every assignment
// says.
TEST(Choice, RandomPicturesAsEveryAssignmentSays) {
  std::mt19937 random(5);
  size_t refused = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<uint64_t> sets;
    const unsigned universe = 18 + random() % 14;
    for (int n = 0; n < 8; ++n) {
      uint64_t s = 0;
      const unsigned size = 1 + random() % 12;
      for (unsigned k = 0; k < size; ++k) s |= uint64_t{1} << (random() % universe);
      sets.push_back(s);
    }
    const Coloured picture = setsPicture(sets, 4);
    int transparent = -1;
    size_t colours = 0;
    refused += firstCellWithoutChoice(cellColourSets(picture, transparent, colours), transparent) >= 0;
    checkChoice(picture);
  }
  EXPECT_GT(refused, 5u);
  EXPECT_LT(refused, 35u);
}

// A screen of 31 colours in 200 different cell colour sets, two palettes
// planted: colour 0 in both, 15 others in one, 15 in the other.
TEST(Choice, ScreenOfThirtyOneColours) {
  std::mt19937 random(3);
  std::vector<uint64_t> kinds;
  std::set<uint64_t> seen;
  while (kinds.size() < 200) {
    const bool second = random() % 2;
    uint64_t s = 1;
    for (unsigned k = 0, size = 2 + random() % 7; k < size; ++k) {
      s |= uint64_t{1} << (second ? 16 + random() % 15 : 1 + random() % 15);
    }
    if (seen.insert(s).second) kinds.push_back(s);
  }
  std::vector<uint64_t> cells = kinds;
  while (cells.size() < 768) cells.push_back(kinds[random() % kinds.size()]);
  std::shuffle(cells.begin(), cells.end(), random);
  const Coloured picture = setsPicture(cells, 32);
  int transparent = -1;
  size_t colours = 0;
  cellColourSets(picture, transparent, colours);
  EXPECT_EQ(colours, 31u);
  checkChoice(picture);
}

// --- real pictures by their colours ----------------------------------------

Coloured decodedPng(const std::string& file) {
  const std::vector<uint8_t> rgb = pngtest::expandedColoursOf(file);
  Coloured p{pngtest::pngWidth(file), pngtest::pngHeight(file), {}};
  for (size_t n = 0; n < rgb.size(); n += 3) p.rgba.insert(p.rgba.end(), {rgb[n], rgb[n + 1], rgb[n + 2], 255});
  return p;
}

// The fewest tiles a picture's console colours allow in one palette: one
// for each cell unlike every earlier one, also flipped, by colours.
size_t tilesByColours(const Coloured& p, const std::vector<uint8_t>& alpha) {
  std::vector<std::vector<unsigned>> kept;
  const auto cellAt = [&](uint32_t cx, uint32_t cy, bool h, bool v) {
    std::vector<unsigned> cell;
    for (uint32_t y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        const size_t n = size_t(cy + (v ? 7 - y : y)) * p.width + cx + (h ? 7 - x : x);
        const uint8_t* c = &p.rgba[4 * n];
        cell.push_back(alpha[n] < 128 ? 0x100 : nearestColour(c[0], c[1], c[2]));
      }
    }
    return cell;
  };
  for (uint32_t y = 0; y < p.height; y += 8) {
    for (uint32_t x = 0; x < p.width; x += 8) {
      bool seen = false;
      for (int flip = 0; flip < 4 && !seen; ++flip) {
        seen = std::find(kept.begin(), kept.end(), cellAt(x, y, flip & 1, flip & 2)) != kept.end();
      }
      if (!seen) kept.push_back(cellAt(x, y, false, false));
    }
  }
  return kept.size();
}

TEST(RealByColour, LinescrollFewerTilesThanByIndices) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("real/image/sgdk_linescroll_bg.png");
  const std::string file = runner::readFile(path);
  Coloured picture = decodedPng(file);
  // Its tRNS makes index 0 transparent.
  const std::vector<uint8_t> indices = pngtest::indicesOf(file);
  std::vector<uint8_t> alpha(indices.size(), 255);
  for (size_t n = 0; n < indices.size(); ++n) {
    if (indices[n] == 0) alpha[n] = 0, picture.rgba[4 * n + 3] = 0;
  }
  runner::TempDir dir;
  const Outputs byIndices = runOn(dir, file, {}, true);
  expectSuccess(byIndices.result);
  const Outputs byColours = runOn(dir, file, {"--by-colour"}, true);
  EXPECT_EQ(byColours.result.status, 0);
  expectDrawnByColours(byColours, picture);
  const size_t fewest = tilesByColours(picture, alpha);
  EXPECT_LE(byColours.tiles.size() / 32, fewest);
  EXPECT_LT(byColours.tiles.size() / 32, byIndices.tiles.size() / 32);
  EXPECT_EQ(byIndices.tiles.size() / 32, 251u);
}

// The bundled background, saved as a true-colour PNG of its 32 entries'
// colours: drawn pixel for pixel by the map and tiles.
TEST(RealByColour, BackgroundAsTrueColour) {
  const std::string file = runner::readFile(TILEMAP_SAMPLES_DIR "/background.png");
  const Coloured picture = decodedPng(file);
  ASSERT_EQ(picture.width, 256u);
  runner::TempDir dir;
  const Outputs o = runOn(dir, pngOf(picture, true), {}, true);
  expectSuccess(o.result);
  expectDrawnByColours(o, picture);
  EXPECT_EQ(o.map.size(), 2u * 768);
}

// --- Game Gear ---------------------------------------------------------------

TEST(GameGear, WordsForOneOrTwoPalettes) {
  runner::TempDir dir;
  Coloured one = cellsOf({{17, 34, 255, 255}, {0, 0, 0, 255}}, 2);
  const Outputs o = runOn(dir, pngOf(one), {"--gg"}, true);
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.palette), runner::hex(padded("\x21\x0F", 32)));
  expectDrawnByColours(o, one, true);
  const Coloured two = setsPicture({range(0, 7), range(16, 23), range(8, 15), range(24, 31), 1u | 1u << 8}, 5);
  const Outputs both = runOn(dir, pngOf(two), {"--gg"}, true);
  expectSuccess(both.result);
  EXPECT_EQ(both.palette.size(), 64u);
  expectDrawnByColours(both, two, true);
}

// Read by indices, the table's colours become the nearest Game Gear ones.
TEST(GameGear, IndexedPictureTableAsWords) {
  runner::TempDir dir;
  Indexed picture = pictureOf({solid(0), sprite(solid(1))}, 2);
  picture.rgb.assign(256 * 3, 0);
  picture.rgb[0] = 18;       // entry 0: red 18, nearest 17
  picture.rgb[3 * 17 + 2] = 250;  // entry 17: blue 250, nearest 255
  const Outputs o = runOn(dir, bitmapFile(picture), {"--gg"}, true);
  expectSuccess(o.result);
  std::string want(64, '\0');
  want[0] = 0x01;
  want[2 * 17 + 1] = 0x0F;
  EXPECT_EQ(runner::hex(o.palette), runner::hex(want));
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 0x801}));
}

// --- the priority mask as a true-colour picture -----------------------------

TEST(PriorityMask, OpaqueColoursOtherThanBlackSetIt) {
  runner::TempDir dir;
  const Coloured mask = cellsOf({{0, 0, 0, 255}, {0, 0, 0, 255}, {255, 255, 255, 0}, {0, 0, 0, 255}}, 4);
  Coloured marked = mask;
  setPixel(marked, 25, 3, {0, 0, 1, 255});
  runner::writeFile(dir.file("mask.png"), pngOf(marked));
  const Outputs o = runOn(dir, pngOf(cellsOf({{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}, 4)),
                          {"--priority-mask=" + dir.file("mask.png")});
  expectSuccess(o.result);
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 0, 0, 0x1000}));
}

}  // namespace
}  // namespace tilemaptest
