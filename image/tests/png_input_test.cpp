// tilecut with indexed PNG input, run as a user runs it: PNG files made by
// image tools and by libpng in the test, converted to patterns and palettes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "png_expect.hpp"
#include "png_writer.hpp"
#include "runner.hpp"

namespace {

namespace fs = std::filesystem;
using pngtest::Picture;

// The program under test is started as a separate process, from the path the build passes in.
const std::string tilecut = TILECUT_BIN;
// Put in the output file before a run that must fail. Reading it back afterwards shows that the
// program neither emptied nor replaced the file.
const std::string untouched = "left from an earlier run";

std::vector<uint8_t> asVector(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Runs tilecut on `input` and returns what it wrote to `outName`.
struct Conversion {
  runner::Result result;
  // Empty when the file is missing as well as when nothing was written to it, so comparing two
  // outputs proves little unless one is known to hold bytes.
  std::string output;
};

// Any heights follow the input and output paths as further arguments. The output is read back
// whatever the exit status, and a file already at that path is not removed first; the refusal
// tests rely on this to see whether old contents survive.
Conversion convert(const runner::TempDir& dir, const std::string& input,
                   const std::string& outName,
                   const std::vector<std::string>& heights = {}) {
  const std::string out = dir.file(outName);
  std::vector<std::string> args{input, out};
  args.insert(args.end(), heights.begin(), heights.end());
  Conversion c{runner::run(tilecut, args), ""};
  if (runner::exists(out)) c.output = runner::readFile(out);
  return c;
}

// A good run must also be silent: a warning on either stream fails the test even with status 0.
void expectSuccess(const Conversion& c) {
  EXPECT_EQ(c.result.status, 0) << c.result.err;
  EXPECT_EQ(c.result.err, "");
  EXPECT_EQ(c.result.out, "");
}

// A palette picture whose indices use every value the bit depth allows,
// changing along both rows and columns, with as many distinct colours.
Picture rampPicture(uint32_t width, uint32_t height, int bitDepth) {
  Picture p;
  p.width = width;
  p.height = height;
  p.bitDepth = bitDepth;
  const uint32_t levels = 1u << bitDepth;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The x * y term makes rows differ by more than a shift. With 2 bits, x = 1 and y = 1 give 9
      // % 4 = 1, while x = 2 and y = 1 give 15 % 4 = 3.
      p.samples.push_back(static_cast<uint8_t>((x * 5 + y * 3 + x * y) % levels));
    }
  }
  for (uint32_t n = 0; n < levels; ++n) {
    // This channel alone keeps the colours distinct, as 255 - n differs for each n up to 255. The
    // other two wrap around: n = 7 gives 259, stored as 3.
    p.plte.push_back(static_cast<uint8_t>(255 - n));
    p.plte.push_back(static_cast<uint8_t>(n * 37));
    p.plte.push_back(static_cast<uint8_t>(n * 91 + 64));
  }
  return p;
}

// --- PNG files written by image tools -------------------------------------

std::vector<std::string> interopPngs(bool indexed) {
  std::vector<std::string> names;
  for (const std::string& name : runner::fixtureNames("interop")) {
    if (fs::path(name).extension() != ".png") continue;
    // The presence of a ".indices" file beside the PNG is what sorts it into one group or the
    // other; the PNG itself is not opened here.
    if (runner::exists(runner::fixture("interop/" + name) + ".indices") == indexed) {
      names.push_back(name);
    }
  }
  // Gives a fixed order of names, whatever order the listing comes in.
  std::sort(names.begin(), names.end());
  return names;
}

// Every indexed PNG there has the index grid and palette it holds beside it.
TEST(PngFromImageTools, TilesAndPaletteMatchTheIndicesAndColoursBesideIt) {
  SKIP_WITHOUT_FIXTURES();
  const std::vector<std::string> names = interopPngs(true);
  // Without a lower bound, an empty or half-filled fixture directory would let the loop pass with
  // little or nothing checked.
  ASSERT_GE(names.size(), 20u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    runner::TempDir dir;
    const std::string path = runner::fixture("interop/" + name);
    const std::string png = runner::readFile(path);
    const uint32_t w = pngtest::pngWidth(png);
    const uint32_t h = pngtest::pngHeight(png);
    const auto indices = asVector(runner::readFile(path + ".indices"));
    // Stops the test here on a mismatch, because tilesOf indexes the vector by width and height
    // without checking its size.
    ASSERT_EQ(indices.size(), size_t{w} * h);
    const Conversion tiles = convert(dir, path, "out.ptn");
    expectSuccess(tiles);
    EXPECT_EQ(tiles.output, pngtest::tilesOf(indices, w, h));
    const Conversion pal = convert(dir, path, "out.pal");
    expectSuccess(pal);
    // The expected palette comes from the colours stored beside the picture, not from its PLTE, so
    // a misread PLTE cannot agree with itself.
    const auto rgb = asVector(runner::readFile(path + ".rgb"));
    EXPECT_EQ(runner::hex(pal.output), runner::hex(pngtest::colourBytesOf(rgb)));
  }
}

TEST(PngFromImageTools, TrueColourExportsAreRefused) {
  SKIP_WITHOUT_FIXTURES();
  const std::vector<std::string> names = interopPngs(false);
  ASSERT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    runner::TempDir dir;
    const std::string path = runner::fixture("interop/" + name);
    // Both kinds of output are tried, since a palette run must refuse the picture just as a
    // pattern run does.
    for (const char* out : {"out.ptn", "out.pal"}) {
      runner::writeFile(dir.file(out), untouched);
      const Conversion c = convert(dir, path, out);
      EXPECT_EQ(c.result.status, 1);
      EXPECT_EQ(c.result.err, "Not an indexed PNG image: " + path + "\n");
      EXPECT_EQ(c.output, untouched);
    }
  }
}

// Pairs saved from one source picture keeping its indices and its palette.
struct SamePicture {
  // Names are relative to the interop fixture directory. One bitmap may serve several PNG files,
  // as the 32 x 32 picture with all 256 indices does.
  const char* png;
  const char* bmp;
};

TEST(PngFromImageTools, PngAndBitmapOfOnePictureGiveTheSameBytes) {
  SKIP_WITHOUT_FIXTURES();
  const SamePicture pairs[] = {
      {"p16x24__pil_png.png", "p16x24__pil_bmp.bmp"},
      {"p64x48__pil_png_optimize.png", "p64x48__im_bmp3_compress_none.bmp"},
      {"p256x192__pil_png.png", "p256x192__pil_bmp.bmp"},
      {"p256x192__pil_png_bits8.png", "p256x192__im_bmp3_compress_none.bmp"},
      {"p32x32all256__pil_png.png", "p32x32all256__pil_bmp.bmp"},
      {"p32x32all256__im_png8.png", "p32x32all256__im_bmp3_compress_none.bmp"},
      {"p32x32all256__netpbm_pnmtopng_palette.png", "p32x32all256__pil_bmp.bmp"},
  };
  // The heights need not divide the picture: 16 does not go into 24 rows, nor 24 into 32. Such
  // runs must still succeed and agree between the two formats.
  const std::vector<std::vector<std::string>> heightLists = {{}, {"16"}, {"8", "16"}, {"24"}};
  for (const SamePicture& pair : pairs) {
    SCOPED_TRACE(pair.png);
    runner::TempDir dir;
    const std::string png = runner::fixture(std::string("interop/") + pair.png);
    const std::string bmp = runner::fixture(std::string("interop/") + pair.bmp);
    for (const auto& heights : heightLists) {
      const Conversion fromPng = convert(dir, png, "png.ptn", heights);
      const Conversion fromBmp = convert(dir, bmp, "bmp.ptn", heights);
      expectSuccess(fromPng);
      expectSuccess(fromBmp);
      // Two empty outputs would compare equal, so one side is required to hold something.
      EXPECT_FALSE(fromPng.output.empty());
      EXPECT_EQ(fromPng.output, fromBmp.output);
    }
    // No heights are passed for palettes, so one run per format is enough, outside the loop over
    // the lists.
    const Conversion palPng = convert(dir, png, "png.pal");
    const Conversion palBmp = convert(dir, bmp, "bmp.pal");
    expectSuccess(palPng);
    expectSuccess(palBmp);
    EXPECT_EQ(runner::hex(palPng.output), runner::hex(palBmp.output));
  }
}

// --- PNG files from game projects -----------------------------------------

// Pixels whose index (as read back from the tiles) has a PLTE colour other
// than the one libpng shows there when it expands the palette itself. Only
// meaningful for pictures whose indices are all below 16.
size_t miscolouredPixels(const std::string& png,
                         const std::vector<uint8_t>& indices) {
  // Two views of the same file are compared: PLTE bytes looked up by index here, and libpng's own
  // expansion. If the tiles carried renumbered or shifted indices, the lookups would land on other
  // colours.
  const std::vector<uint8_t> plte = pngtest::plteOf(png);
  const std::vector<uint8_t> shown = pngtest::expandedColoursOf(png);
  EXPECT_EQ(shown.size(), 3 * indices.size());
  // The EXPECT above records the failure but goes on, so this return keeps the loop inside
  // `shown`. Counting all pixels as wrong makes the caller's check for 0 fail too, unless there
  // are no indices.
  if (shown.size() != 3 * indices.size()) return indices.size();
  size_t wrong = 0;
  for (size_t i = 0; i < indices.size(); ++i) {
    // Index 5 looks at PLTE bytes 15 to 17. An index past the end of PLTE counts as wrong.
    const size_t at = 3 * size_t{indices[i]};
    if (at + 2 >= plte.size() || plte[at] != shown[3 * i] ||
        plte[at + 1] != shown[3 * i + 1] || plte[at + 2] != shown[3 * i + 2]) {
      ++wrong;
    }
  }
  return wrong;
}

struct RealPng {
  const char* name;
  size_t distinctIndices;  // as counted over the pixel data
  // Not always one less than the count: the planets picture uses 6 indices reaching up to 11, so
  // renumbering them without gaps would show here.
  uint8_t largestIndex;
};

TEST(PngFromGameProjects, TilesHoldTheIndicesUsedAndPaletteIsThePlte) {
  SKIP_WITHOUT_FIXTURES();
  const RealPng files[] = {
      {"candykid_game_tiles.png", 16, 15},  {"candykid_sprites.png", 13, 12},
      {"platformexplorer_run_rght_04.png", 16, 15},
      {"sgdk_linescroll_bg.png", 16, 15},  // has tRNS
      {"sgdk_platformer_player.png", 8, 7},  // has tRNS
      {"miniplanets_planets.png", 6, 11},   {"dragon_error_font.png", 2, 1},
  };
  for (const RealPng& file : files) {
    SCOPED_TRACE(file.name);
    runner::TempDir dir;
    const std::string path = runner::fixture(std::string("real/image/") + file.name);
    const std::string png = runner::readFile(path);
    const uint32_t w = pngtest::pngWidth(png);
    const uint32_t h = pngtest::pngHeight(png);
    const Conversion tiles = convert(dir, path, "out.ptn");
    expectSuccess(tiles);
    // Four bits per pixel make half a byte each. Checked before indicesOfTiles, whose at() would
    // throw on a shorter output.
    ASSERT_EQ(tiles.output.size(), size_t{w} * h / 2);
    const auto indices = pngtest::indicesOfTiles(tiles.output, w, h);
    const std::set<uint8_t> used(indices.begin(), indices.end());
    EXPECT_EQ(used.size(), file.distinctIndices);
    // The set is sorted, so its last element is the largest index. It has one as long as the
    // picture has pixels.
    EXPECT_EQ(*used.rbegin(), file.largestIndex);
    // Every index in these files is below 16, so the tiles hold them whole.
    EXPECT_EQ(miscolouredPixels(png, indices), 0u);
    const Conversion pal = convert(dir, path, "out.pal");
    expectSuccess(pal);
    EXPECT_EQ(runner::hex(pal.output),
              runner::hex(pngtest::colourBytesOf(pngtest::plteOf(png))));
  }
}

TEST(PngFromGameProjects, GreyScaleFrameIsRefused) {
  SKIP_WITHOUT_FIXTURES();
  runner::TempDir dir;
  const std::string path = runner::fixture("real/image/sgdk_badapple_T0000_gray.png");
  for (const char* out : {"out.ptn", "out.pal"}) {
    // The trace names the output kind, as both passes through the loop share the same checks.
    SCOPED_TRACE(out);
    runner::writeFile(dir.file(out), untouched);
    const Conversion c = convert(dir, path, out);
    EXPECT_EQ(c.result.status, 1);
    EXPECT_EQ(c.result.err, "Not an indexed PNG image: " + path + "\n");
    EXPECT_EQ(c.output, untouched);
  }
}

// The README's example: the bundled sprites as 8 x 16 pairs and as colours.
TEST(PngSample, BundledSpritesGiveTheirTilesAndColours) {
  const std::string path = std::string(TILECUT_SAMPLES_DIR) + "/png_sprites.png";
  const std::string png = runner::readFile(path);
  const uint32_t w = pngtest::pngWidth(png);
  const uint32_t h = pngtest::pngHeight(png);
  ASSERT_EQ(w % 16, 0u);
  // The loop below counts h / 16 whole bands, so a remainder would leave rows out of `reordered`.
  ASSERT_EQ(h % 16, 0u);
  runner::TempDir dir;
  const Conversion tiles = convert(dir, path, "sprites.ptn");
  expectSuccess(tiles);
  ASSERT_EQ(tiles.output.size(), size_t{w} * h / 2);
  // Checks the plain tiles against libpng first, because the expected pairs are built from these
  // same bytes and would repeat a mistake in them.
  EXPECT_EQ(miscolouredPixels(png, pngtest::indicesOfTiles(tiles.output, w, h)), 0u);
  // With the height 16 each 8-pixel column of a band holds its upper tile,
  // then the one below it.
  const Conversion pairs = convert(dir, path, "pairs.ptn", {"16"});
  expectSuccess(pairs);
  std::string reordered;
  const size_t columns = w / 8, tile = 32;
  for (size_t band = 0; band < h / 16; ++band) {
    for (size_t c = 0; c < columns; ++c) {
      for (size_t half = 0; half < 2; ++half) {
        // With two columns, band 0 takes tiles 0, 2, 1, 3 of the plain output: for c = 1 the
        // halves give 0 * 2 + 1 = 1 and 1 * 2 + 1 = 3.
        reordered += tiles.output.substr(((2 * band + half) * columns + c) * tile, tile);
      }
    }
  }
  EXPECT_EQ(runner::hex(pairs.output), runner::hex(reordered));
  const Conversion pal = convert(dir, path, "sprites.pal");
  expectSuccess(pal);
  // One group of 16 colours, one byte each.
  EXPECT_EQ(pal.output.size(), 16u);
  EXPECT_EQ(runner::hex(pal.output),
            runner::hex(pngtest::colourBytesOf(pngtest::plteOf(png))));
}

// --- PNG files made here ---------------------------------------------------

struct Layout {
  // Tests build tiles from these sizes with tilesOf, so both must be multiples of 8. That also
  // gives bitmapOf the width it needs, a multiple of 4.
  uint32_t width;
  uint32_t height;
  int bitDepth;
  bool interlaced;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const Layout& l, std::ostream* os) {
  *os << l.width << " x " << l.height << ", " << l.bitDepth << " bits"
      << (l.interlaced ? ", interlaced" : "");
}

// Holds no state of its own; the layout arrives through GetParam and each run builds its picture
// afresh.
class EveryBitDepthAndInterlace : public testing::TestWithParam<Layout> {};

// Checks one picture two ways: against bytes worked out from its samples and palette, and against
// the program's own output for a bitmap with the same content.
TEST_P(EveryBitDepthAndInterlace, GivesTheTilesPaletteAndBitmapBytes) {
  const Layout layout = GetParam();
  Picture picture = rampPicture(layout.width, layout.height, layout.bitDepth);
  picture.interlaced = layout.interlaced;
  runner::TempDir dir;
  const std::string png = dir.file("in.png");
  runner::writeFile(png, pngtest::encode(picture));
  const Conversion tiles = convert(dir, png, "out.ptn");
  expectSuccess(tiles);
  EXPECT_EQ(runner::hex(tiles.output),
            runner::hex(pngtest::tilesOf(picture.samples, layout.width, layout.height)));
  // The palette must hold for all depths: 1 bit gives two PLTE entries, and the rest of the first
  // group of 16 is black.
  const Conversion pal = convert(dir, png, "out.pal");
  expectSuccess(pal);
  EXPECT_EQ(runner::hex(pal.output), runner::hex(pngtest::colourBytesOf(picture.plte)));

  const std::string bmp = dir.file("in.bmp");
  // Built from the same samples, not from the PNG, so the bitmap does not depend on how the PNG
  // was encoded or read.
  runner::writeFile(bmp, pngtest::bitmapOf(picture.samples, layout.width,
                                           layout.height, picture.plte));
  for (const auto& heights : std::vector<std::vector<std::string>>{{"16"}, {"8", "24"}}) {
    EXPECT_EQ(convert(dir, png, "png.ptn", heights).output,
              convert(dir, bmp, "bmp.ptn", heights).output);
  }
  EXPECT_EQ(convert(dir, png, "png.pal").output, convert(dir, bmp, "bmp.pal").output);
}

// Each bit depth appears with and without interlacing. The 8 x 8 picture leaves a single pixel for
// the first interlace pass, and 16384 is the widest row accepted in these tests; RefusedPng tries
// 16392.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EveryBitDepthAndInterlace,
    testing::Values(Layout{24, 16, 1, false}, Layout{24, 16, 2, false},
                    Layout{24, 16, 4, false}, Layout{24, 16, 8, false},
                    Layout{40, 24, 1, true}, Layout{40, 24, 2, true},
                    Layout{40, 24, 4, true}, Layout{40, 24, 8, true},
                    Layout{8, 8, 4, true}, Layout{16384, 8, 4, false}),
    [](const testing::TestParamInfo<Layout>& info) {
      // Test names must be unique and made of letters, digits and underscores, so the PrintTo text
      // with its spaces and commas cannot serve. A sample result is 40x24_4bit_interlaced.
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
             "_" + std::to_string(info.param.bitDepth) + "bit" +
             (info.param.interlaced ? "_interlaced" : "");
    });

TEST(PngMadeHere, TransparencyAndTextChunksChangeNothing) {
  Picture plain = rampPicture(16, 16, 4);
  Picture decorated = plain;
  // Alpha 0 for all 16 entries, then 128 for entry 3: a program that dropped or blended
  // transparent pixels would give other tiles or colours.
  decorated.trns.assign(16, 0);
  decorated.trns[3] = 128;
  decorated.withText = true;
  runner::TempDir dir;
  runner::writeFile(dir.file("plain.png"), pngtest::encode(plain));
  runner::writeFile(dir.file("decorated.png"), pngtest::encode(decorated));
  // Makes sure the chunk really is in the file; otherwise the two pictures could agree merely
  // because nothing was added.
  ASSERT_NE(pngtest::findChunk(runner::readFile(dir.file("decorated.png")), "tRNS"),
            std::string::npos);
  for (const char* out : {"out.ptn", "out.pal"}) {
    const Conversion a = convert(dir, dir.file("plain.png"), out);
    const Conversion b = convert(dir, dir.file("decorated.png"), out);
    expectSuccess(b);
    EXPECT_FALSE(b.output.empty());
    EXPECT_EQ(a.output, b.output);
  }
}

TEST(PngMadeHere, IndicesAbove15KeepTheirLow4Bits) {
  Picture picture = rampPicture(8, 8, 8);
  for (size_t i = 0; i < picture.samples.size(); ++i) {
    // For i = 5 the sample is 0x55, which must end up as 5 in the tiles; i = 15 gives 0xFF, the
    // largest index there is.
    picture.samples[i] = static_cast<uint8_t>(0x10 * (i % 16) + i % 16);
  }
  runner::TempDir dir;
  runner::writeFile(dir.file("in.png"), pngtest::encode(picture));
  std::vector<uint8_t> low(picture.samples);
  // tilesOf reads just planes 0 to 3, so masking does not alter its result; it spells out what is
  // expected.
  for (uint8_t& v : low) v &= 0x0F;
  const Conversion c = convert(dir, dir.file("in.png"), "out.ptn");
  expectSuccess(c);
  EXPECT_EQ(c.output, pngtest::tilesOf(low, 8, 8));
}

// Entries past the end of PLTE are black, so a short PLTE ends the palette
// file at the end of its last group of 16.
TEST(PngMadeHere, ShortPlteEndsThePaletteAtItsLastGroup) {
  struct Case {
    size_t plteEntries;
    size_t paletteBytes;
  };
  // The byte count is the entry count rounded up to a multiple of 16: 17 needs two groups, 32
  // bytes, and 200 needs thirteen, 208 bytes.
  for (const Case c : {Case{2, 16}, Case{16, 16}, Case{17, 32}, Case{200, 208}}) {
    SCOPED_TRACE(c.plteEntries);
    Picture picture = rampPicture(8, 8, 8);
    // Brings the indices inside the shortened PLTE, so that nothing but its length is being
    // tested. With two entries the samples become 0 or 1.
    for (uint8_t& v : picture.samples) v = static_cast<uint8_t>(v % c.plteEntries);
    picture.plte.clear();
    for (size_t n = 0; n < c.plteEntries; ++n) {
      // White reduces to 0x3F, which cannot be confused with the 0 of a missing entry.
      picture.plte.insert(picture.plte.end(), {255, 255, 255});
    }
    runner::TempDir dir;
    runner::writeFile(dir.file("in.png"), pngtest::encode(picture));
    const Conversion pal = convert(dir, dir.file("in.png"), "out.pal");
    expectSuccess(pal);
    // Starts as zeros, so the tail of the last group stands for the black entries after the end of
    // PLTE.
    std::string expected(c.paletteBytes, '\0');
    for (size_t n = 0; n < c.plteEntries; ++n) expected[n] = 0x3F;
    EXPECT_EQ(runner::hex(pal.output), runner::hex(expected));
  }
}

// Indices past the end of PLTE are kept in the tiles like any other (libpng
// only warns about them), and their colours are black in the palette.
TEST(PngMadeHere, IndicesPastThePlteEndStayInTheTiles) {
  Picture picture = rampPicture(16, 8, 8);
  for (size_t i = 0; i < picture.samples.size(); ++i) {
    // The picture is 16 wide, so each row runs from 0 to 15, while the PLTE set below covers 0 and
    // 1.
    picture.samples[i] = static_cast<uint8_t>(i % 16);
  }
  picture.plte = {255, 255, 255, 0, 0, 255};
  runner::TempDir dir;
  runner::writeFile(dir.file("in.png"), pngtest::encode(picture));
  const Conversion tiles = convert(dir, dir.file("in.png"), "out.ptn");
  expectSuccess(tiles);
  EXPECT_EQ(runner::hex(tiles.output),
            runner::hex(pngtest::tilesOf(picture.samples, 16, 8)));
  const Conversion pal = convert(dir, dir.file("in.png"), "out.pal");
  expectSuccess(pal);
  std::string expected(16, '\0');
  // White gives 3 in each channel, 0x3F. Pure blue gives 3 << 4, 0x30, which also shows which bits
  // blue belongs in.
  expected[0] = 0x3F;
  expected[1] = 0x30;
  EXPECT_EQ(runner::hex(pal.output), runner::hex(expected));
}

// The reader is picked by the first bytes of the file, not by its name.
TEST(PngMadeHere, ReaderChosenByContentNotByName) {
  const Picture picture = rampPicture(16, 16, 4);
  runner::TempDir dir;
  // Each file carries the other format's extension, so a choice by name would send both to the
  // wrong reader.
  const std::string pngNamedBmp = dir.file("png_inside.bmp");
  const std::string bmpNamedPng = dir.file("bmp_inside.png");
  runner::writeFile(pngNamedBmp, pngtest::encode(picture));
  runner::writeFile(bmpNamedPng, pngtest::bitmapOf(picture.samples, 16, 16,
                                                   picture.plte));
  // One expected value serves both files, as they hold the same samples.
  const std::string expected = pngtest::tilesOf(picture.samples, 16, 16);
  for (const std::string& path : {pngNamedBmp, bmpNamedPng}) {
    SCOPED_TRACE(path);
    const Conversion c = convert(dir, path, "out.ptn");
    expectSuccess(c);
    EXPECT_EQ(runner::hex(c.output), runner::hex(expected));
  }
}

// A file that merely starts like a PNG signature is not a PNG; the bitmap
// reader reports on it as on any other file.
TEST(PngMadeHere, PartSignatureGoesToTheBitmapReader) {
  runner::TempDir dir;
  const std::string path = dir.file("short.png");
  // Six of the eight signature bytes. The explicit length says exactly how many bytes are written.
  runner::writeFile(path, std::string("\x89PNG\r\n", 6));
  const Conversion c = convert(dir, path, "out.ptn");
  EXPECT_EQ(c.result.status, 1);
  // The wording about a BMP file is the evidence that the PNG reader was not chosen.
  EXPECT_EQ(c.result.err, "Cannot read file header from BMP file: " + path + "\n");
}

// --- Refused PNG files -----------------------------------------------------

Picture greyPicture(int colorType, size_t channels) {
  Picture p;
  p.width = 16;
  p.height = 8;
  p.colorType = colorType;
  // One byte per channel, all 0x80, so the colour types with red, green and blue look grey as
  // well. No palette is set, leaving the colour type as the reason for refusal.
  p.samples.assign(16 * 8 * channels, 0x80);
  return p;
}

std::string cutInsideImageData(bool interlaced) {
  Picture p = rampPicture(64, 64, 8);
  p.interlaced = interlaced;
  const std::string whole = pngtest::encode(p);
  const size_t idat = pngtest::findChunk(whole, "IDAT");
  // Keeps the chunk's length and type, 8 bytes, and the first 20 bytes of its data, so the file
  // ends in the middle of the compressed image.
  return whole.substr(0, idat + 8 + 20);
}

std::string onlyFirstRowsWritten() {
  Picture p = rampPicture(64, 64, 8);
  // The header still promises 64 rows. Unlike the cut files, this one is written by the encoder to
  // its end, so the missing rows are the fault.
  p.rowsToWrite = 10;
  return pngtest::encode(p);
}

std::string sized(uint32_t width, uint32_t height) {
  Picture p;
  p.width = width;
  p.height = height;
  // One bit per pixel keeps the oversized pictures small on disk. Every sample is 1, which the
  // two-entry palette covers.
  p.bitDepth = 1;
  p.plte = {0, 0, 0, 255, 255, 255};
  p.samples.assign(size_t{width} * height, 1);
  return pngtest::encode(p);
}

struct Refusal {
  const char* name;
  // The whole file as bytes; the test writes it out under the same name for each case.
  std::string png;
  const char* message;  // the text before the path
};

std::vector<Refusal> refusals() {
  // Basis for the damaged cases. It is 16 x 16 and indexed, so the damage alone can cause the
  // refusal. Dropping its last 6 bytes cuts into the 12-byte IEND chunk: the picture data is
  // complete, yet the file must still be refused.
  const std::string good = pngtest::encode(rampPicture(16, 16, 4));
  const char* notIndexed = "Not an indexed PNG image: ";
  const char* cannotRead = "Cannot read PNG file: ";
  // Expected for sides of 12. A side of 16392 is 2049 * 8, so it passes that rule and is refused
  // as unreadable for its size.
  const char* notMultiple = "Width or height is not n * 8 pixels: ";
  return {
      {"Rgb", pngtest::encode(greyPicture(pngtest::rgbType, 3)), notIndexed},
      {"Rgba", pngtest::encode(greyPicture(pngtest::rgbaType, 4)), notIndexed},
      {"Grey", pngtest::encode(greyPicture(pngtest::greyType, 1)), notIndexed},
      {"GreyAlpha", pngtest::encode(greyPicture(pngtest::greyAlphaType, 2)), notIndexed},
      {"CutInsideImageData", cutInsideImageData(false), cannotRead},
      {"InterlacedCutInsideImageData", cutInsideImageData(true), cannotRead},
      {"OnlyFirstRowsWritten", onlyFirstRowsWritten(), cannotRead},
      {"CutBeforeTheEnd", good.substr(0, good.size() - 6), cannotRead},
      {"ImageDataCrcWrong", pngtest::withBadCrc(good, "IDAT"), cannotRead},
      {"HeaderCrcWrong", pngtest::withBadCrc(good, "IHDR"), cannotRead},
      {"PaletteCrcWrong", pngtest::withBadCrc(good, "PLTE"), cannotRead},
      {"TextCrcWrong", [] {
         // The plain picture has no text chunk to damage, so this case encodes its own. Even a
         // chunk that does not affect the picture must have a correct checksum.
         Picture p = rampPicture(16, 16, 4);
         p.withText = true;
         return pngtest::withBadCrc(pngtest::encode(p), "tEXt");
       }(), cannotRead},
      {"NoPlte", pngtest::withoutChunk(good, "PLTE"), cannotRead},
      {"SignatureOnly", good.substr(0, 8), cannotRead},
      {"CutInsideHeader", good.substr(0, 20), cannotRead},
      {"Width12", sized(12, 8), notMultiple},
      {"Height12", sized(8, 12), notMultiple},
      {"Width16392", sized(16392, 8), cannotRead},
      {"Height16392", sized(8, 16392), cannotRead},
  };
}

TEST(RefusedPng, EachFaultHasItsMessageAndLeavesTheOutputAlone) {
  for (const Refusal& r : refusals()) {
    SCOPED_TRACE(r.name);
    runner::TempDir dir;
    const std::string path = dir.file("in.png");
    runner::writeFile(path, r.png);
    // A palette run reads the image data through as well, so a damaged
    // file is refused whichever output is asked for.
    for (const char* out : {"out.ptn", "out.pal"}) {
      SCOPED_TRACE(out);
      // Written again before each run, so a failure in one pass cannot carry over to the next.
      runner::writeFile(dir.file(out), untouched);
      const Conversion c = convert(dir, path, out);
      EXPECT_EQ(c.result.status, 1);
      // Compares the whole of stderr, so extra lines, such as libpng's own messages, would fail
      // the test.
      EXPECT_EQ(c.result.err, r.message + path + "\n");
      EXPECT_EQ(c.result.out, "");
      EXPECT_EQ(c.output, untouched);
    }
  }
}

// A header of 16384 x 16384 with a few bytes of image data cannot hold the
// picture it promises; it is refused before a buffer of that size (256 MiB)
// is allocated, so the program succeeds in reporting it within 64 MiB.
TEST(RefusedPng, TinyFileWithHugeHeaderNeedsNoHugeBuffer) {
  Picture p;
  p.width = 16384;
  p.height = 16384;
  p.bitDepth = 1;
  p.plte = {0, 0, 0, 255, 255, 255};
  // One row out of 16384 keeps the file tiny while the header still claims the full height.
  p.rowsToWrite = 1;
  runner::TempDir dir;
  const std::string path = dir.file("huge.png");
  runner::writeFile(path, pngtest::encode(p));
  // Confirms the premise: were the file large, refusing it early would prove nothing about the
  // header.
  ASSERT_LT(runner::readFile(path).size(), 1000u);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
  for (const char* name : {"out.ptn", "out.pal"}) {
    SCOPED_TRACE(name);
    // The limit counts in KiB, so 65536 is 64 MiB of address space. exec replaces the shell with
    // the program, which keeps the limit and passes its own exit status straight back.
    const std::string out = dir.file(name);
    // argv of the shell: -c, the script, then $0 $1 $2 for the script.
    const runner::Result r = runner::run(
        "/bin/sh", {"-c", "ulimit -v 65536 && exec \"$0\" \"$1\" \"$2\"",
                    tilecut, path, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot read PNG file: " + path + "\n");
    // No earlier file is placed here, so the check is that a refused run creates none, where the
    // other refusal tests check that one is left as it was.
    EXPECT_FALSE(runner::exists(out));
  }
}

}  // namespace
