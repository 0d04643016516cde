// Pictures saved by image tools and taken from game projects, and larger
// pictures made here: each rebuilt from TILES, MAP and the palette pixel
// for pixel, with as many tiles as a cell-by-cell count finds.
#include <algorithm>
#include <filesystem>
#include <random>

#include "png_expect.hpp"
#include "png_writer.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

namespace fs = std::filesystem;

// What a picture file shows: its colours and, when it is indexed, its
// indices.
struct Truth {
  uint32_t width = 0;
  uint32_t height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;     // top row first
  std::vector<uint8_t> pixelsRgb;   // red, green, blue per pixel
};

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// From the NAME.indices and NAME.rgb files beside an interop picture, or,
// for one that is not indexed, beside its source.
Truth listedTruth(const std::string& path, const std::string& source, uint32_t width,
                  uint32_t height) {
  const bool indexed = runner::exists(path + ".indices");
  const std::string stem = indexed ? path : source;
  Truth t{width, height, indexed, bytesOf(runner::readFile(stem + ".indices")), {}};
  const std::vector<uint8_t> rgb = bytesOf(runner::readFile(stem + ".rgb"));
  for (uint8_t index : t.indices) {
    t.pixelsRgb.insert(t.pixelsRgb.end(), rgb.begin() + 3 * index, rgb.begin() + 3 * index + 3);
  }
  return t;
}

// A PNG as libpng decodes it: indices one per byte when it has them, and
// the colours libpng shows when it expands them.
Truth pngTruth(const std::string& path) {
  const std::string file = runner::readFile(path);
  Truth t{pngtest::pngWidth(file), pngtest::pngHeight(file), uint8_t(file.at(25)) == 3, {},
          pngtest::expandedColoursOf(file)};
  if (t.indexed) t.indices = pngtest::indicesOf(file);
  EXPECT_FALSE(t.pixelsRgb.empty()) << path;
  return t;
}

uint32_t le(const std::string& file, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t n = bytes; n-- > 0;) v = v << 8 | uint8_t(file.at(at + n));
  return v;
}

// An uncompressed bitmap read the plain way: pixel rows from its own pixel
// data offset, each pixel's bits where the row formula puts them, colours
// blue, green, red from the table after the header.
Truth bitmapTruth(const std::string& path) {
  const std::string file = runner::readFile(path);
  const uint32_t offset = le(file, 10, 4), header = le(file, 14, 4), depth = le(file, 28, 2);
  const int32_t height = int32_t(le(file, 22, 4));
  Truth t;
  t.width = le(file, 18, 4);
  t.height = uint32_t(height < 0 ? -height : height);
  t.indexed = depth <= 8;
  const size_t rowBytes = (size_t(t.width) * depth + 31) / 32 * 4;
  for (uint32_t y = 0; y < t.height; ++y) {
    const size_t row = offset + rowBytes * (height < 0 ? y : t.height - 1 - y);
    for (uint32_t x = 0; x < t.width; ++x) {
      const size_t bit = size_t(x) * depth;
      size_t at = row + bit / 8;
      if (t.indexed) {
        const unsigned index = uint8_t(file.at(at)) >> (8 - depth - bit % 8) & ((1u << depth) - 1);
        t.indices.push_back(uint8_t(index));
        at = 14 + header + 4 * index;
      }
      for (size_t channel : {2, 1, 0}) t.pixelsRgb.push_back(uint8_t(file.at(at + channel)));
    }
  }
  return t;
}

uint8_t colourByte(const uint8_t* rgb) {
  return uint8_t((rgb[2] / 64) << 4 | (rgb[1] / 64) << 2 | rgb[0] / 64);
}

// Read by its indices: indexed, every index 0 to 31.
bool byIndex(const Truth& t) {
  return t.indexed && std::all_of(t.indices.begin(), t.indices.end(), [](uint8_t i) { return i < 32; });
}

// The first cell in reading order that tilemap must refuse, as its message
// words it, or "" when there is none.
std::string firstBadCell(const Truth& t) {
  for (uint32_t y = 0; y < t.height; y += 8) {
    for (uint32_t x = 0; x < t.width; x += 8) {
      int halves = 0;
      for (uint32_t row = 0; row < 8; ++row) {
        for (uint32_t k = 0; k < 8; ++k) {
          halves |= t.indices[(y + row) * t.width + x + k] < 16 ? 1 : 2;
        }
      }
      if (halves == 3) {
        return "the cell at x " + std::to_string(x) + ", y " + std::to_string(y) +
               " mixes indices 0-15 and 16-31 (background and sprite palettes)";
      }
    }
  }
  return "";
}

Coloured colouredOf(const Truth& t) {
  Coloured c{t.width, t.height, {}};
  for (size_t n = 0; n < t.pixelsRgb.size(); n += 3) {
    c.rgba.insert(c.rgba.end(), {t.pixelsRgb[n], t.pixelsRgb[n + 1], t.pixelsRgb[n + 2], 255});
  }
  return c;
}

// Read by its colours: drawn by them, or refused at the first cell with no
// choice of palettes.
void checkDrawnByColours(const std::string& path, const Truth& t) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, runner::readFile(path), {}, true);
  const Coloured picture = colouredOf(t);
  if (refusedWithoutChoice(o, picture, dir)) return;
  EXPECT_EQ(o.result.status, 0) << o.result.err;
  expectDrawnByColours(o, picture);
}

// Runs tilemap with a palette on the picture file and checks every pixel
// rebuilt from what it wrote, or the refusal of its first bad cell.
void checkRebuilt(const std::string& path, const Truth& t) {
  if (!byIndex(t)) {
    checkDrawnByColours(path, t);
    return;
  }
  runner::TempDir dir;
  const Outputs o = runOn(dir, runner::readFile(path), {}, true);
  const std::string bad = firstBadCell(t);
  if (!bad.empty()) {
    expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + bad);
    return;
  }
  expectSuccess(o.result);
  const std::vector<uint8_t> rebuilt = rebuild(o.tiles, o.map, t.width, t.height);
  ASSERT_EQ(rebuilt.size(), t.indices.size());
  EXPECT_TRUE(rebuilt == t.indices) << "indices differ";
  ASSERT_EQ(t.pixelsRgb.size(), 3 * t.indices.size());
  size_t wrongColours = 0;
  for (size_t n = 0; n < rebuilt.size(); ++n) {
    const uint8_t shown = rebuilt[n] < o.palette.size() ? uint8_t(o.palette[rebuilt[n]]) : 0xFF;
    wrongColours += shown != colourByte(&t.pixelsRgb[3 * n]);
  }
  EXPECT_EQ(wrongColours, 0u);
  EXPECT_EQ(o.tiles.size() / 32, countTiles(t.indices, t.width, t.height, true));
}

// --- pictures written by image tools, with their listed truth -------------

struct Listed {
  std::string path;  // under fixtures/interop
  uint32_t width, height;
};

void PrintTo(const Listed& l, std::ostream* out) { *out << l.path; }

std::vector<Listed> toolPictures() {
  const std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> sizes = {
      {"p16x24", {16, 24}}, {"p64x48", {64, 48}}, {"p256x192", {256, 192}},
      {"p32x16pal4", {32, 16}}, {"p32x32all256", {32, 32}}};
  std::vector<Listed> found;
  for (const std::string& name : runner::fixtureNames("interop")) {
    const std::string ext = fs::path(name).extension().string();
    if (ext != ".png" && ext != ".bmp") continue;
    for (const auto& [stem, size] : sizes) {
      if (name.rfind(stem + "__", 0) == 0) found.push_back({name, size.first, size.second});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Listed& a, const Listed& b) { return a.path < b.path; });
  return found;
}

// Why tilemap must refuse the file, from its own header, or "" when it
// takes it: every kind but run-length compressed and OS/2 bitmaps.
std::string refusalOf(const std::string& path) {
  const std::string file = runner::readFile(path);
  if (file.compare(1, 3, "PNG") == 0) return "";
  if (le(file, 14, 4) == 12) {
    return "an OS/2 bitmap (a 12-byte header), which tilemap does not read; save it as a "
           "Windows bitmap";
  }
  if (le(file, 30, 4) == 1) {
    return "a run-length compressed bitmap (RLE8), which tilemap does not read; save it "
           "uncompressed";
  }
  return "";
}

class ToolPicture : public testing::TestWithParam<Listed> {};

TEST_P(ToolPicture, RebuiltPixelForPixelOrRefused) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("interop/" + GetParam().path);
  const std::string refusal = refusalOf(path);
  if (refusal.empty()) {
    const std::string source =
        runner::fixture("interop/" + GetParam().path.substr(0, GetParam().path.find("__")));
    checkRebuilt(path, listedTruth(path, source, GetParam().width, GetParam().height));
    return;
  }
  runner::TempDir dir;
  const runner::Result r = runner::run(tilemap, {path, dir.file("t.bin"), dir.file("m.bin")});
  expectRefusal(r, "tilemap: " + path + ": " + refusal);
}

INSTANTIATE_TEST_SUITE_P(Interop, ToolPicture,
                         testing::ValuesIn(runner::casesOrStandIn(toolPictures(), {"fixtures missing", 8, 8})),
                         [](const testing::TestParamInfo<Listed>& info) {
                           std::string name = info.param.path;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Enough of each kind, so that a folder read wrong cannot pass.
TEST(ToolPictures, RebuiltAndRefusedOnesFound) {
  SKIP_WITHOUT_FIXTURES();
  size_t byIndices = 0, byColours = 0, refused = 0;
  for (const Listed& l : toolPictures()) {
    const std::string path = runner::fixture("interop/" + l.path);
    if (!refusalOf(path).empty()) {
      ++refused;
    } else {
      const std::string source = runner::fixture("interop/" + l.path.substr(0, l.path.find("__")));
      (byIndex(listedTruth(path, source, l.width, l.height)) ? byIndices : byColours) += 1;
    }
  }
  EXPECT_GE(byIndices, 50u);
  EXPECT_GE(byColours, 15u);
  EXPECT_GE(refused, 20u);
}

// The same picture saved as PNG and as bitmap gives the same bytes.
TEST(ToolPictures, PngAndBitmapOfOnePictureGiveTheSameFiles) {
  SKIP_WITHOUT_FIXTURES();
  for (const std::string stem : {"p16x24", "p64x48", "p256x192"}) {
    runner::TempDir dir;
    const std::string png = runner::fixture("interop/" + stem + "__pil_png.png");
    const std::string bmp = runner::fixture("interop/" + stem + "__pil_bmp.bmp");
    const Outputs fromPng = runOn(dir, runner::readFile(png), {}, true);
    const Outputs fromBmp = runOn(dir, runner::readFile(bmp), {}, true);
    expectSuccess(fromPng.result);
    expectSuccess(fromBmp.result);
    EXPECT_EQ(fromPng.tiles, fromBmp.tiles) << stem;
    EXPECT_EQ(fromPng.map, fromBmp.map) << stem;
    EXPECT_EQ(fromPng.palette, fromBmp.palette) << stem;
    EXPECT_FALSE(fromPng.map.empty());
  }
}

// --- pictures from game projects ----------------------------------------

class ProjectPicture : public testing::TestWithParam<std::string> {};

TEST_P(ProjectPicture, RebuiltPixelForPixel) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("real/image/" + GetParam());
  checkRebuilt(path, GetParam().find(".png") != std::string::npos ? pngTruth(path)
                                                                   : bitmapTruth(path));
}

INSTANTIATE_TEST_SUITE_P(
    Real, ProjectPicture,
    testing::Values("candykid_game_tiles.png", "candykid_sprites.png",
                    "platformexplorer_run_rght_04.png", "sgdk_linescroll_bg.png",
                    "sgdk_platformer_player.png", "miniplanets_planets.png",
                    "dragon_error_font.png", "sgdk_badapple_T0000_gray.png",
                    "smslinux_sprites_8bpp.bmp", "smslinux_moon_4bpp.bmp",
                    "smslinux_idle_4bpp_v4.bmp", "smslinux_font_tiles_1bpp.bmp",
                    "smslinux_gotris_small_24bpp.bmp", "smslinux_idle_org_8bpp_clrused0.bmp",
                    "candykid_splash.bmp"),
    [](const testing::TestParamInfo<std::string>& info) {
      return info.param.substr(0, info.param.find('.'));
    });

// --- larger pictures made here -----------------------------------------

Cell randomCell(std::mt19937& random) {
  Cell cell(64);
  for (uint8_t& index : cell) index = uint8_t(random() % 16);
  return cell;
}

// A screen of `kinds` cells placed at random, each flipped at random, some
// in the sprite palette.
Indexed flippedScreen(unsigned seed, size_t kinds, uint32_t across, uint32_t down) {
  std::mt19937 random(seed);
  std::vector<Cell> kindsOf;
  for (size_t n = 0; n < kinds; ++n) kindsOf.push_back(randomCell(random));
  std::vector<Cell> cells;
  for (uint32_t n = 0; n < across * down; ++n) {
    Cell cell = kindsOf[random() % kinds];
    if (random() % 2) cell = tilemaptest::across(cell);
    if (random() % 2) cell = upsideDown(cell);
    if (random() % 5 == 0) cell = sprite(cell);
    cells.push_back(cell);
  }
  return pictureOf(cells, across);
}

Truth truthOf(const Indexed& p) {
  Truth t{p.width, p.height, true, p.indices, {}};
  for (uint8_t index : p.indices) {
    t.pixelsRgb.insert(t.pixelsRgb.end(), p.rgb.begin() + 3 * index, p.rgb.begin() + 3 * index + 3);
  }
  return t;
}

TEST(MadePictures, FlippedScreenRebuiltAsBitmapAndAsPng) {
  const Indexed screen = flippedScreen(11, 40, 32, 24);
  runner::TempDir dir;
  runner::writeFile(dir.file("screen.bmp"), bitmapFile(screen));
  checkRebuilt(dir.file("screen.bmp"), truthOf(screen));
  pngtest::Picture png;
  png.width = screen.width;
  png.height = screen.height;
  png.samples = screen.indices;
  png.plte.assign(screen.rgb.begin(), screen.rgb.begin() + 3 * 32);
  png.interlaced = true;
  runner::writeFile(dir.file("screen.png"), pngtest::encode(png));
  checkRebuilt(dir.file("screen.png"), truthOf(screen));
  const Outputs fromBmp = runOn(dir, bitmapFile(screen), {}, true);
  const Outputs fromPng = runOn(dir, pngtest::encode(png), {}, true);
  EXPECT_EQ(fromBmp.tiles, fromPng.tiles);
  EXPECT_EQ(fromBmp.map, fromPng.map);
  EXPECT_EQ(fromBmp.palette, fromPng.palette);
}

TEST(MadePictures, NoFlipCountsEveryOrientation) {
  const Indexed screen = flippedScreen(12, 30, 32, 24);
  runner::TempDir dir;
  const Outputs o = runOn(dir, bitmapFile(screen), {"--no-flip"});
  expectSuccess(o.result);
  EXPECT_EQ(rebuild(o.tiles, o.map, screen.width, screen.height), screen.indices);
  EXPECT_EQ(o.tiles.size() / 32, countTiles(screen.indices, screen.width, screen.height, false));
  for (uint16_t entry : entriesOf(o.map)) EXPECT_EQ(entry & 0x600, 0);
}

// A second screen loaded after the first: its tileset is the first one's
// tiles, numbered from the first one's base.
TEST(MadePictures, SecondScreenOverTheFirstOnesTiles) {
  const Indexed first = flippedScreen(13, 25, 32, 24);
  const Indexed second = flippedScreen(13, 35, 32, 24);  // the same 25 kinds and 10 more
  runner::TempDir dir;
  const Outputs one = runOn(dir, bitmapFile(first), {"-b", "16"});
  expectSuccess(one.result);
  runner::writeFile(dir.file("first.bin"), one.tiles);
  const Outputs two = runOn(dir, bitmapFile(second), {"-b", "16", "-s", dir.file("first.bin")});
  expectSuccess(two.result);
  EXPECT_EQ(rebuild(two.tiles, two.map, second.width, second.height, one.tiles, 16),
            second.indices);
  EXPECT_EQ(two.tiles.size() / 32,
            countTiles(second.indices, second.width, second.height, true, one.tiles));
}

// A scrolling level: far wider than a screen.
TEST(MadePictures, WideLevel) {
  const Indexed level = flippedScreen(14, 120, 512, 4);
  runner::TempDir dir;
  const Outputs o = runOn(dir, bitmapFile(level));
  expectSuccess(o.result);
  EXPECT_EQ(rebuild(o.tiles, o.map, level.width, level.height), level.indices);
  EXPECT_EQ(o.tiles.size() / 32, countTiles(level.indices, level.width, level.height, true));
}

}  // namespace
}  // namespace tilemaptest
