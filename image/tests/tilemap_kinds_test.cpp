// tilemap on every kind of picture file the shared reader takes: one
// picture written as each bitmap and PNG kind gives the same outputs, byte
// for byte, and so do one picture's files saved by image tools; the kinds
// it refuses are named as such.
#include "bitmap_kinds.hpp"
#include "png_writer.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

using bmpkinds::Art;
using bmpkinds::Colour;
using bmpkinds::Kind;

// 32 x 16 in `colours` console colours (or greys), each index the colour's
// place in the order first seen, so that the picture read by its indices
// and by its colours is the same picture. With `alpha`, colour 0 is
// transparent.
Art artOf(const std::vector<Colour>& colours) {
  Art art;
  art.width = 32;
  art.height = 16;
  art.table = colours;
  const unsigned n = unsigned(colours.size());
  for (int32_t y = 0; y < art.height; ++y) {
    for (int32_t x = 0; x < art.width; ++x) {
      // The first row walks through every colour in turn; then a pattern
      // with repeats and mirror images.
      const unsigned index = y == 0 ? unsigned(x) % n : unsigned(std::abs(x - 15) + y * y) % n;
      art.indices.push_back(uint8_t(index));
      art.pixels.push_back(colours[index]);
    }
  }
  return art;
}

std::vector<Colour> twelveColours() {
  std::vector<Colour> colours;
  for (unsigned n = 0; n < 12; ++n) {
    colours.push_back(Colour{uint8_t(85 * (n % 4)), uint8_t(85 * (n / 4)), uint8_t(255 - 85 * (n % 3)), 255});
  }
  return colours;
}



struct Named {
  std::string name;
  std::string file;
};

// Every kind that holds twelve opaque colours.
std::vector<Named> twelveColourKinds() {
  const Art art = artOf(twelveColours());
  std::vector<Named> kinds;
  for (unsigned header : {40u, 108u, 124u}) {
    for (bool topDown : {false, true}) {
      const std::string tail = std::to_string(header) + (topDown ? "TopDown" : "");
      for (unsigned bits : {4u, 8u, 24u, 32u}) {
        Kind k = bmpkinds::kindOf(bits, header, topDown);
        k.masks[3] = 0;
        kinds.push_back({"Bmp" + std::to_string(bits) + "Header" + tail, bmpkinds::bitmapFile(art, k)});
      }
    }
  }
  Kind zero = bmpkinds::kindOf(8);
  zero.coloursUsedZero = true;
  Art full = art;
  full.table.resize(256, Colour{0, 0, 0, 255});
  kinds.push_back({"Bmp8ColoursUsedZero", bmpkinds::bitmapFile(full, zero)});
  kinds.push_back({"Bmp32FieldsRgbx", bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32), {0xFF, 0xFF00, 0xFF0000, 0}))});
  kinds.push_back({"Bmp32FieldsAlphaHeader124",
                   bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32, 124), {0xFF00, 0xFF0000, 0xFF000000, 0xFF}))});
  for (const bmpkinds::NamedFile& k : bmpkinds::pngKinds(art)) kinds.push_back({k.name, k.file});
  return kinds;
}

std::vector<Named> blackAndWhiteKinds() {
  const Art art = artOf({Colour{0, 0, 0, 255}, Colour{255, 255, 255, 255}});
  std::vector<Named> kinds = {
      {"Bmp1Header40", bmpkinds::bitmapFile(art, bmpkinds::kindOf(1))},
      {"Bmp1Header108TopDown", bmpkinds::bitmapFile(art, bmpkinds::kindOf(1, 108, true))},
      {"Bmp4", bmpkinds::bitmapFile(art, bmpkinds::kindOf(4))},
      {"Bmp24", bmpkinds::bitmapFile(art, bmpkinds::kindOf(24))},
      {"PngPalette1", bmpkinds::pngFile(art, pngtest::paletteType, 1)},
      {"PngPalette2", bmpkinds::pngFile(art, pngtest::paletteType, 2)},
  };
  for (int depth : {1, 2, 4, 8, 16}) {
    kinds.push_back({"PngGrey" + std::to_string(depth), bmpkinds::pngFile(art, pngtest::greyType, depth)});
  }
  kinds.push_back({"PngGreyAlpha8", bmpkinds::pngFile(art, pngtest::greyAlphaType, 8)});
  kinds.push_back({"PngGreyAlpha16Interlaced", bmpkinds::pngFile(art, pngtest::greyAlphaType, 16, true)});
  return kinds;
}

// Transparency where colour 0 is: every kind with alpha, read by colours.
std::vector<Named> transparentKinds() {
  std::vector<Colour> colours = twelveColours();
  colours[0].a = 0;
  const Art art = artOf(colours);
  std::vector<Named> kinds = {
      {"Bmp32Header108", bmpkinds::bitmapFile(art, bmpkinds::kindOf(32, 108))},
      {"Bmp32Header124TopDown", bmpkinds::bitmapFile(art, bmpkinds::kindOf(32, 124, true))},
      {"Bmp32FieldsHeader124",
       bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32, 124), {0xFF0000, 0xFF00, 0xFF, 0xFF000000}))},
      {"PngRgba8", bmpkinds::pngFile(art, pngtest::rgbaType, 8)},
      {"PngRgba16", bmpkinds::pngFile(art, pngtest::rgbaType, 16)},
      {"PngPalette4Trns", bmpkinds::pngFile(art, pngtest::paletteType, 4)},
      {"PngPalette8TrnsInterlaced", bmpkinds::pngFile(art, pngtest::paletteType, 8, true)},
  };
  // The tRNS key of an RGB PNG: the one colour that is transparent.
  pngtest::Picture keyed;
  keyed.width = 32;
  keyed.height = 16;
  keyed.colorType = pngtest::rgbType;
  for (const Colour& c : art.pixels) keyed.samples.insert(keyed.samples.end(), {c.r, c.g, c.b});
  keyed.trnsKey = {colours[0].r, colours[0].g, colours[0].b};
  kinds.push_back({"PngRgbTrnsKey", pngtest::encode(keyed)});
  return kinds;
}

struct Family {
  std::string name;
  std::vector<Named> kinds;
  std::vector<std::string> options;
};

void PrintTo(const Family& f, std::ostream* out) { *out << f.name; }

class EveryKind : public testing::TestWithParam<Family> {};

TEST_P(EveryKind, SameOutputsFromEachKind) {
  const Family& family = GetParam();
  runner::TempDir dir;
  const Outputs first = runOn(dir, family.kinds[0].file, family.options, true);
  expectSuccess(first.result);
  EXPECT_FALSE(first.map.empty());
  for (const Named& k : family.kinds) {
    const Outputs o = runOn(dir, k.file, family.options, true);
    expectSuccess(o.result);
    EXPECT_EQ(runner::hex(o.tiles), runner::hex(first.tiles)) << k.name;
    EXPECT_EQ(runner::hex(o.map), runner::hex(first.map)) << k.name;
    EXPECT_EQ(runner::hex(o.palette), runner::hex(first.palette)) << k.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, EveryKind,
    testing::Values(Family{"TwelveColours", twelveColourKinds(), {}},
                    Family{"TwelveColoursByColour", twelveColourKinds(), {"--by-colour"}},
                    Family{"TwelveColoursGameGear", twelveColourKinds(), {"--gg"}},
                    Family{"BlackAndWhite", blackAndWhiteKinds(), {}},
                    Family{"Transparent", transparentKinds(), {"--by-colour"}}),
    [](const testing::TestParamInfo<Family>& i) { return i.param.name; });

// The colours, checked once: the twelve-colour picture drawn by them, and
// the transparent one with entry 0 where colour 0 was.
TEST(EveryKind, DrawnByTheirColours) {
  std::vector<Colour> clear = twelveColours();
  clear[0].a = 0;
  for (const auto& [file, art] : {std::pair{twelveColourKinds().back().file, artOf(twelveColours())},
                                  std::pair{transparentKinds().back().file, artOf(clear)}}) {
    runner::TempDir dir;
    const Outputs o = runOn(dir, file, {}, true);
    expectSuccess(o.result);
    Coloured picture{32, 16, {}};
    for (const Colour& c : art.pixels) picture.rgba.insert(picture.rgba.end(), {c.r, c.g, c.b, c.a});
    expectDrawnByColours(o, picture);
  }
}

// A picture 0 pixels wide and 16 high: bands of rows with no pixels (found
// by fuzzing: no buffer was made for them), and no cells.
TEST(EveryKind, NoPixelsWideButRowsHigh) {
  for (unsigned bits : {1u, 8u, 24u, 32u}) {
    Art art;
    art.height = 16;
    art.table = {Colour{0, 0, 0, 255}, Colour{255, 255, 255, 255}};
    runner::TempDir dir;
    const Outputs o = runOn(dir, bmpkinds::bitmapFile(art, bmpkinds::kindOf(bits)), {}, true);
    expectSuccess(o.result);
    EXPECT_EQ(o.tiles, "") << bits;
    EXPECT_EQ(o.map, "") << bits;
  }
}

// --- refused kinds --------------------------------------------------------

std::string good() { return bmpkinds::bitmapFile(artOf(twelveColours()), bmpkinds::kindOf(8)); }

std::string with32(std::string file, size_t at, uint32_t value) {
  runner::putLe32(file, at, value);
  return file;
}

std::string with16(std::string file, size_t at, unsigned value) {
  runner::putLe16(file, at, value);
  return file;
}

struct Refused {
  std::string name;
  std::string file;
  std::string reason;
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

class RefusedKind : public testing::TestWithParam<Refused> {};

TEST_P(RefusedKind, SaysWhatItIs) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, GetParam().file, {}, true);
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + GetParam().reason);
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"image"});
}

std::vector<Refused> refusedKinds() {
  using namespace bmpkinds;
  Art past = artOf(twelveColours());
  past.indices[5 * 32 + 17] = 12;  // the table has 12 entries
  pngtest::Picture pastPlte;
  pastPlte.bitDepth = 4;
  pastPlte.samples.assign(64, 1);
  pastPlte.samples[8 * 3 + 6] = 3;
  pastPlte.plte = {0, 0, 0, 255, 255, 255, 85, 85, 85};
  return {
      {"Os2Header12", with32(good(), headerSizeAt, 12),
       "an OS/2 bitmap (a 12-byte header), which tilemap does not read; save it as a Windows bitmap"},
      {"Os2Header64", with32(good(), headerSizeAt, 64),
       "an OS/2 bitmap (a 64-byte header), which tilemap does not read; save it as a Windows bitmap"},
      {"Header56", with32(good(), headerSizeAt, 56),
       "a bitmap with a 56-byte information header; tilemap reads those of 40, 108 and 124 bytes"},
      {"Rle8", with32(good(), compressionAt, 1),
       "a run-length compressed bitmap (RLE8), which tilemap does not read; save it uncompressed"},
      {"Rle4", with32(with16(good(), bitsAt, 4), compressionAt, 2),
       "a run-length compressed bitmap (RLE4), which tilemap does not read; save it uncompressed"},
      {"PngInside", with32(good(), compressionAt, 5),
       "a bitmap compressed by method 5, which tilemap does not read; save it uncompressed"},
      {"SixteenBits", with16(good(), bitsAt, 16),
       "a bitmap of 16 bits per pixel; tilemap reads 1, 4, 8, 24 and 32"},
      {"TwoPlanes", with16(good(), planesAt, 2), "a bitmap of 2 planes; tilemap reads 1"},
      {"FiveBitFields",
       bitmapFile(artOf(twelveColours()), bmpkinds::withMasks(bmpkinds::kindOf(32), {0x7C00, 0x03E0, 0x001F, 0})),
       "a bitmap with channel masks other than a whole byte for each channel of a 32-bit pixel"},
      {"NegativeWidth", with32(good(), widthAt, uint32_t(-32)), "a bitmap of negative width"},
      {"TableTooLong", with32(good(), coloursUsedAt, 300),
       "the bitmap's colour table has 300 entries, more than its 256 indices"},
      {"IndexPastTheTable", bitmapFile(past, bmpkinds::kindOf(8)),
       "the pixel at x 17, y 5 has index 12, past the colour table's 12 entries"},
      {"PngIndexPastPlte", pngtest::encode(pastPlte),
       "the pixel at x 6, y 3 has index 3, past the colour table's 3 entries"},
  };
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedKind, testing::ValuesIn(refusedKinds()),
                         [](const testing::TestParamInfo<Refused>& i) { return i.param.name; });

// --- one picture saved by image tools ----------------------------------------

// Every file of one interop source that tilemap reads, by its colours: the
// same tiles, map, palette and message, whatever tool and kind.
TEST(ToolKinds, OnePictureFromEveryToolAlike) {
  SKIP_WITHOUT_FIXTURES();
  for (const std::string stem : {"p16x24", "p64x48", "p256x192", "p32x16pal4"}) {
    size_t files = 0;
    Outputs first;
    for (const std::string& name : runner::fixtureNames("interop")) {
      const std::string ext = name.substr(name.size() - 4);
      if (name.rfind(stem + "__", 0) != 0 || (ext != ".bmp" && ext != ".png")) continue;
      runner::TempDir dir;
      const Outputs o = runOn(dir, runner::readFile(runner::fixture("interop/" + name)),
                              {"--by-colour"}, true);
      if (o.result.status != 0) {
        // Run-length compressed and OS/2 bitmaps only.
        EXPECT_NE(o.result.err.find("which tilemap does not read"), std::string::npos) << name;
        continue;
      }
      const std::string err = o.result.err.empty() ? "" : o.result.err.substr(o.result.err.find(": ", 9));
      if (files++ == 0) {
        first = o;
        first.result.err = err;
        continue;
      }
      EXPECT_EQ(err, first.result.err) << name;
      EXPECT_EQ(o.tiles, first.tiles) << name;
      EXPECT_EQ(o.map, first.map) << name;
      EXPECT_EQ(o.palette, first.palette) << name;
    }
    EXPECT_GE(files, 10u) << stem;
  }
}

}  // namespace
}  // namespace tilemaptest
