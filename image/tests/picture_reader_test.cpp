// The picture reader on every bitmap and PNG kind it takes, made here from
// one picture each (the same pixels must come out of every kind), on the
// kinds it refuses (each fault as the reader names it), and on pictures
// saved by image tools and game projects (../shared/fixtures).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>

#include "bitmap_kinds.hpp"
#include "picture.hpp"
#include "png_expect.hpp"
#include "png_writer.hpp"
#include "runner.hpp"

namespace {

namespace fs = std::filesystem;
using bmpkinds::Art;
using bmpkinds::Colour;
using bmpkinds::Kind;
using smsimage::PictureFaultKind;

// Everything the reader gives for a file.
struct Read {
  // The first failure met, whether open() or next() gave it; none when reading went on to the
  // empty band at the end.
  smsimage::PictureFault fault;
  smsimage::PictureInfo info;
  std::vector<Colour> pixels;    // the colour of each pixel, top row first
  std::vector<uint8_t> indices;  // indexed pictures: the index of each
  std::vector<int32_t> tops;     // each band's first row
};

// Goes through a real file because the reader takes a FILE*. A fault does not stop the test here:
// it is handed back with whatever pixels came before it, and the caller judges it.
Read readBytes(const std::string& bytes) {
  runner::TempDir dir;
  runner::writeFile(dir.file("picture"), bytes);
  FILE* file = std::fopen(dir.file("picture").c_str(), "rb");
  Read read;
  smsimage::PictureReader reader;
  read.fault = reader.open(file);
  read.info = reader.info();
  smsimage::Band band;
  // The order of the conditions matters: after a failed open() the first one ends the loop, so
  // next() is not called. The second stores the outcome of next() in read.fault, so a later fault
  // is kept too. A band of 0 rows marks the end of the picture.
  while (!smsimage::failed(read.fault) && !smsimage::failed(read.fault = reader.next(band)) &&
         band.rows > 0) {
    read.tops.push_back(band.top);
    EXPECT_EQ(band.rows, 8);
    for (int32_t r = 0; r < band.rows; ++r) {
      const uint8_t* row = band.row(r);
      for (int32_t x = 0; x < read.info.width; ++x) {
        // An indexed row holds one byte a pixel, any other row four bytes in the order red, green,
        // blue, alpha. The index goes through at(), so one past the table throws instead of
        // reading stray memory.
        if (read.info.indexed) {
          read.indices.push_back(row[x]);
          const smsimage::Rgba c = read.info.table.at(row[x]);
          read.pixels.push_back(Colour{c.r, c.g, c.b, c.a});
        } else {
          const uint8_t* p = row + 4 * x;
          read.pixels.push_back(Colour{p[0], p[1], p[2], p[3]});
        }
      }
    }
  }
  std::fclose(file);
  return read;
}

// The casts make the channels print as numbers; a uint8_t would go out as a character.
std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

// The first pixel that differs, for a readable failure.
std::string firstDifference(const std::vector<Colour>& got, const std::vector<Colour>& want,
                            int32_t width) {
  // Sizes come first: a lost band is reported as a count, and the loop below can then index both
  // lists alike. An empty result means that the pictures are equal.
  if (got.size() != want.size()) {
    return "got " + std::to_string(got.size()) + " pixels, want " + std::to_string(want.size());
  }
  for (size_t n = 0; n < got.size(); ++n) {
    if (!(got[n] == want[n])) {
      std::ostringstream o;
      // Turns the list position back into a place in the picture: with width 16, position 37 is x
      // 5, y 2.
      o << "pixel x " << n % size_t(width) << ", y " << n / size_t(width) << ": got " << got[n]
        << ", want " << want[n];
      return o.str();
    }
  }
  return "";
}

// --- pictures made here -------------------------------------------------------

// 16 x 16 in `colours` opaque colours: index (x + 3y) mod colours.
Art artOf(unsigned colours, bool withAlpha = false) {
  // The table is made so that mistakes show: red differs between all entries up to 16 colours, and
  // entry 5 is 83, 210, 200, so swapped channels are seen. Rows are shifted against each other by
  // 3, so a picture turned upside down differs as well. With alpha, the entries run through 0, 85,
  // 170 and 255.
  Art art;
  art.width = 16;
  art.height = 16;
  for (unsigned n = 0; n < colours; ++n) {
    art.table.push_back(Colour{uint8_t(n * 16 + 3), uint8_t(255 - n * 9), uint8_t(n * 40 % 256),
                               uint8_t(withAlpha ? (n % 4) * 85 : 255)});
  }
  for (int32_t y = 0; y < art.height; ++y) {
    for (int32_t x = 0; x < art.width; ++x) {
      const uint8_t index = uint8_t((x + 3 * y) % int32_t(colours));
      art.indices.push_back(index);
      art.pixels.push_back(art.table[index]);
    }
  }
  return art;
}

// The table padded to `entries` with black.
Art padded(Art art, size_t entries) {
  // Only the table grows; indices and pixels stay as they are, so the picture still shows the same
  // colours.
  art.table.resize(entries, Colour{0, 0, 0, 255});
  return art;
}


// A file's whole bytes with the name its test case gets; gtest takes only letters, digits and
// underscores there, and no name twice in a suite.
struct KindCase {
  std::string name;
  std::string file;
};

// gtest calls this to print a parameter; without it, it would dump the object's raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

struct Family {
  Art art;
  std::vector<KindCase> kinds;
};


// The one 16-colour picture in every kind that holds 16 opaque colours.
std::vector<KindCase> sixteenColourKinds() {
  const Art art = artOf(16);
  std::vector<KindCase> kinds;
  // 40, 108 and 124 bytes are the sizes of the plain, version 4 and version 5 Windows headers.
  // With both row orders and four depths this loop makes 24 files.
  for (unsigned header : {40u, 108u, 124u}) {
    for (bool topDown : {false, true}) {
      const std::string tail = std::to_string(header) + (topDown ? "TopDown" : "BottomUp");
      kinds.push_back({"Bmp4Header" + tail, bmpkinds::bitmapFile(art, bmpkinds::kindOf(4, header, topDown))});
      kinds.push_back({"Bmp8Header" + tail, bmpkinds::bitmapFile(art, bmpkinds::kindOf(8, header, topDown))});
      kinds.push_back({"Bmp24Header" + tail, bmpkinds::bitmapFile(art, bmpkinds::kindOf(24, header, topDown))});
      // The masks stand in the order red, green, blue, alpha. With the alpha mask cleared the
      // fourth byte has no meaning, and the pixels must come out opaque under the longer headers
      // too.
      Kind plain32 = bmpkinds::kindOf(32, header, topDown);
      plain32.masks[3] = 0;
      kinds.push_back({"Bmp32Header" + tail, bmpkinds::bitmapFile(art, plain32)});
    }
  }
  // A colour count of 0 in the header stands for a full table. At 4 bits that is 16 entries, which
  // the picture has already; at 8 bits it is 256, so the table is padded below.
  Kind zero4 = bmpkinds::kindOf(4);
  zero4.coloursUsedZero = true;
  kinds.push_back({"Bmp4ColoursUsedZero", bmpkinds::bitmapFile(art, zero4)});
  Kind zero8 = bmpkinds::kindOf(8);
  zero8.coloursUsedZero = true;
  kinds.push_back({"Bmp8ColoursUsedZero", bmpkinds::bitmapFile(padded(art, 256), zero8)});
  // Ten bytes between table and pixels: the reader must go by the pixel offset in the header, not
  // start right after the table.
  Kind gap = bmpkinds::kindOf(8);
  gap.gap = 10;
  kinds.push_back({"Bmp8GapBeforePixels", bmpkinds::bitmapFile(art, gap)});
  // 32 bits with an alpha byte the 40-byte header does not name: opaque.
  Kind unnamedAlpha = bmpkinds::kindOf(32);
  // Every alpha byte is written as 0 while the test expects 255, so a reader that took the byte
  // for alpha would fail on every pixel.
  Art halfAlpha = art;
  for (Colour& c : halfAlpha.pixels) c.a = 0;
  kinds.push_back({"Bmp32AlphaByteWithoutMask", bmpkinds::bitmapFile(halfAlpha, unnamedAlpha)});
  // The names give the order of the bytes in the file, and the masks are little-endian numbers:
  // red at 0x00FF0000 is the third byte, so the first entry lies as blue, green, red, unused.
  const std::vector<std::pair<std::string, std::array<uint32_t, 4>>> masks = {
      {"Bgrx", {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
      {"Rgbx", {0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
      {"Xrgb", {0x0000FF00, 0x00FF0000, 0xFF000000, 0}},
      {"Xbgr", {0xFF000000, 0x00FF0000, 0x0000FF00, 0}}};
  for (const auto& [name, m] : masks) {
    kinds.push_back({"Bmp32Fields" + name, bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32), m))});
    kinds.push_back(
        {"Bmp32Fields" + name + "Header124", bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32, 124), m))});
  }
  // The PNG kinds join the same list, so they are held to the very same pixels as the bitmaps.
  for (const bmpkinds::NamedFile& k : bmpkinds::pngKinds(art)) kinds.push_back({k.name, k.file});
  return kinds;
}

class SixteenColours : public testing::TestWithParam<KindCase> {};

TEST_P(SixteenColours, SamePixelsFromEveryKind) {
  // The wanted pixels are built afresh from artOf(16), whatever table, masks or padding the file
  // was given. The 16 rows must come as two bands, starting at rows 0 and 8.
  const Read r = readBytes(GetParam().file);
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  EXPECT_EQ(r.info.width, 16);
  EXPECT_EQ(r.info.height, 16);
  EXPECT_EQ(r.tops, (std::vector<int32_t>{0, 8}));
  EXPECT_EQ(firstDifference(r.pixels, artOf(16).pixels, 16), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SixteenColours, testing::ValuesIn(sixteenColourKinds()),
                         [](const testing::TestParamInfo<KindCase>& i) { return i.param.name; });

// Two colours, black and white: the 1-bit kinds too.
std::vector<KindCase> twoColourKinds() {
  Art art = artOf(2);
  // Black and white are the two colours that a grey PNG can hold at every depth, 1 bit included.
  // The pixels are copies of the old table's colours, so they have to be set again after the table
  // is replaced.
  art.table = {Colour{0, 0, 0, 255}, Colour{255, 255, 255, 255}};
  for (size_t n = 0; n < art.pixels.size(); ++n) art.pixels[n] = art.table[art.indices[n]];
  std::vector<KindCase> kinds;
  for (unsigned header : {40u, 108u, 124u}) {
    kinds.push_back({"Bmp1Header" + std::to_string(header), bmpkinds::bitmapFile(art, bmpkinds::kindOf(1, header))});
  }
  kinds.push_back({"Bmp1TopDown", bmpkinds::bitmapFile(art, bmpkinds::kindOf(1, 40, true))});
  // At 1 bit a count of 0 means two entries, just what the table has, so no padding is needed.
  Kind zero1 = bmpkinds::kindOf(1);
  zero1.coloursUsedZero = true;
  kinds.push_back({"Bmp1ColoursUsedZero", bmpkinds::bitmapFile(art, zero1)});
  // Here the table is shorter than the depth allows: 2 entries where 4 bits could name 16.
  kinds.push_back({"Bmp4TwoEntries", bmpkinds::bitmapFile(art, bmpkinds::kindOf(4))});
  for (int depth : {1, 2, 4, 8}) {
    kinds.push_back({"PngPalette" + std::to_string(depth), bmpkinds::pngFile(art, pngtest::paletteType, depth)});
  }
  // Grey kinds come plain and interlaced; an interlaced PNG stores its pixels in passes, yet must
  // give the same rows from top to bottom.
  for (int depth : {1, 2, 4, 8, 16}) {
    kinds.push_back({"PngGrey" + std::to_string(depth), bmpkinds::pngFile(art, pngtest::greyType, depth)});
    kinds.push_back({"PngGrey" + std::to_string(depth) + "Interlaced",
                     bmpkinds::pngFile(art, pngtest::greyType, depth, true)});
  }
  kinds.push_back({"PngGreyAlpha8", bmpkinds::pngFile(art, pngtest::greyAlphaType, 8)});
  kinds.push_back({"PngGreyAlpha16", bmpkinds::pngFile(art, pngtest::greyAlphaType, 16)});
  return kinds;
}

class TwoColours : public testing::TestWithParam<KindCase> {};

TEST_P(TwoColours, SamePixelsFromEveryKind) {
  const Read r = readBytes(GetParam().file);
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  // The wanted colours are made from the indices alone: index 0 is black, index 1 is white.
  Art art = artOf(2);
  for (size_t n = 0; n < art.pixels.size(); ++n) {
    art.pixels[n] = art.indices[n] ? Colour{255, 255, 255, 255} : Colour{0, 0, 0, 255};
  }
  EXPECT_EQ(firstDifference(r.pixels, art.pixels, 16), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwoColours, testing::ValuesIn(twoColourKinds()),
                         [](const testing::TestParamInfo<KindCase>& i) { return i.param.name; });

// Greys at every level a depth holds: grey kinds widen them by repeating
// their bits (a 2-bit 1 is 85, a 4-bit 1 is 17).
TEST(Greys, EveryDepthWidenedToEightBits) {
  // Depth 1 is left out, as it has only black and white and twoColourKinds() covers it.
  for (int depth : {2, 4, 8, 16}) {
    Art art;
    art.width = 16;
    art.height = 8;
    // At 16 bits there are still 256 levels here, because the comparison is made after the reader
    // has brought the samples down to 8 bits.
    const unsigned levels = depth >= 8 ? 256 : 1u << depth;
    for (int32_t n = 0; n < 128; ++n) {
      // 37 is odd, so at 2 and 4 bits the steps pass through every level. The factor widens a
      // level to 8 bits: 85 for 4 levels, 17 for 16, 1 for 256. At 4 bits n = 1 gives 37 mod 16 =
      // 5, hence grey 85.
      const uint8_t grey = uint8_t((unsigned(n) * 37 % levels) * (255 / (levels - 1)));
      art.pixels.push_back(Colour{grey, grey, grey, 255});
    }
    const Read r = readBytes(bmpkinds::pngFile(art, pngtest::greyType, depth));
    ASSERT_EQ(r.fault.kind, PictureFaultKind::none) << depth;
    EXPECT_EQ(firstDifference(r.pixels, art.pixels, 16), "") << "depth " << depth;
  }
}

// 16-bit channels come down to 8 by libpng's rounding, (v * 255 + 32895) >> 16,
// not by dropping the low byte.
TEST(SixteenBitChannels, ScaledByRounding) {
  pngtest::Picture p;
  p.colorType = pngtest::rgbType;
  p.bitDepth = 16;
  // Values on both sides of a rounding step: 0x0080 gives (32640 + 32895) >> 16 = 0, while 0x0081
  // gives 65790 >> 16 = 1. Dropping the low byte would make both 0.
  const uint16_t values[] = {0x0000, 0x0080, 0x0081, 0x7F7F, 0x8080, 0xFEFE, 0xFF7F, 0xFF80, 0xFFFF};
  std::vector<uint16_t> wide;
  // 64 pixels of three channels; the nine values fill three pixels and then start again, so all of
  // them are met.
  for (int n = 0; n < 64 * 3; ++n) wide.push_back(values[n % 9]);
  // PNG stores 16-bit samples with the high byte first.
  for (const uint16_t v : wide) p.samples.insert(p.samples.end(), {uint8_t(v >> 8), uint8_t(v)});
  const Read r = readBytes(pngtest::encode(p));
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  for (size_t n = 0; n < 64; ++n) {
    const auto scaled = [](uint16_t v) { return uint8_t((v * 255u + 32895u) >> 16); };
    EXPECT_EQ(r.pixels[n], (Colour{scaled(wide[3 * n]), scaled(wide[3 * n + 1]),
                                   scaled(wide[3 * n + 2]), 255}))
        << n;
  }
}

// Alpha: from a 108- or 124-byte header's alpha mask, a PNG's alpha channel
// or its tRNS chunk; passed on as the file has it.
std::vector<KindCase> alphaKinds() {
  // Alpha varies over 0, 85, 170 and 255, so an alpha that is ignored, turned round or cut to on
  // and off shows up.
  const Art art = artOf(16, true);
  std::vector<KindCase> kinds;
  // The 40-byte header is missing here because it has no field for an alpha mask. Unlike in
  // sixteenColourKinds(), the fourth mask is left in place.
  for (unsigned header : {108u, 124u}) {
    kinds.push_back({"Bmp32PlainHeader" + std::to_string(header),
                     bmpkinds::bitmapFile(art, bmpkinds::kindOf(32, header))});
    kinds.push_back({"Bmp32FieldsHeader" + std::to_string(header),
                     bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32, header),
                                                         {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}))});
    // The alpha byte comes first in the file, then red, green and blue, and the rows are stored
    // from the top: a reader with a fixed byte order would mix up the channels.
    kinds.push_back({"Bmp32FieldsAlphaFirstHeader" + std::to_string(header),
                     bmpkinds::bitmapFile(art, bmpkinds::withMasks(bmpkinds::kindOf(32, header, true),
                                                         {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}))});
  }
  for (int depth : {8, 16}) {
    kinds.push_back({"PngRgba" + std::to_string(depth), bmpkinds::pngFile(art, pngtest::rgbaType, depth)});
  }
  // A palette PNG has its alpha per table entry in tRNS, so the alpha reaches a pixel through its
  // index.
  kinds.push_back({"PngPaletteTrns4", bmpkinds::pngFile(art, pngtest::paletteType, 4)});
  kinds.push_back({"PngPaletteTrns8Interlaced", bmpkinds::pngFile(art, pngtest::paletteType, 8, true)});
  return kinds;
}

class WithAlpha : public testing::TestWithParam<KindCase> {};

TEST_P(WithAlpha, AlphaPassedOn) {
  const Read r = readBytes(GetParam().file);
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  // Colours count under alpha 0 as well: index 0 must come out as 3, 255, 0 with alpha 0, not as
  // black.
  EXPECT_EQ(firstDifference(r.pixels, artOf(16, true).pixels, 16), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WithAlpha, testing::ValuesIn(alphaKinds()),
                         [](const testing::TestParamInfo<KindCase>& i) { return i.param.name; });

// tRNS of a grey or RGB PNG: the one colour it names becomes alpha 0.
TEST(TrnsKey, NamedColourTransparent) {
  // The four reds are 3, 19, 35 and 51. They all differ, so the key still names a single colour in
  // the grey files, which are made from the red channel alone.
  const Art art = artOf(4);
  for (const int type : {pngtest::rgbType, pngtest::greyType}) {
    for (const int depth : {8, 16}) {
      pngtest::Picture p;
      p.width = 16;
      p.height = 16;
      p.colorType = type;
      p.bitDepth = depth;
      const Colour key = art.table[1];
      for (const Colour& c : art.pixels) {
        const std::vector<uint8_t> channels =
            type == pngtest::rgbType ? std::vector<uint8_t>{c.r, c.g, c.b} : std::vector<uint8_t>{c.r};
        for (const uint8_t v : channels) {
          // Writing the byte twice makes the 16-bit sample v * 257, which the reader's rounding
          // brings back to exactly v.
          if (depth == 16) p.samples.insert(p.samples.end(), {v, v});
          else p.samples.push_back(v);
        }
      }
      // The key is given at the file's own depth: at 16 bits red 19 becomes 19 * 257 = 4883, or
      // 0x1313, the same number as the sample. An unscaled 19 would match no pixel.
      const uint16_t scale = depth == 16 ? 257 : 1;
      p.trnsKey = type == pngtest::rgbType
                      ? std::vector<uint16_t>{uint16_t(key.r * scale), uint16_t(key.g * scale),
                                              uint16_t(key.b * scale)}
                      : std::vector<uint16_t>{uint16_t(key.r * scale)};
      const Read r = readBytes(pngtest::encode(p));
      ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
      for (size_t n = 0; n < art.pixels.size(); ++n) {
        const Colour& c = art.pixels[n];
        // Keyed pixels lose only their alpha; their colour is still expected as it was, and all
        // others stay at 255.
        const bool keyed = type == pngtest::rgbType ? c == key : c.r == key.r;
        const uint8_t grey = c.r;
        const Colour want = type == pngtest::rgbType ? Colour{c.r, c.g, c.b, uint8_t(keyed ? 0 : 255)}
                                                     : Colour{grey, grey, grey, uint8_t(keyed ? 0 : 255)};
        // Stops at the first wrong pixel instead of reporting up to 256 of them.
        ASSERT_EQ(r.pixels[n], want) << "type " << type << " depth " << depth << " pixel " << n;
      }
    }
  }
}

TEST(Bands, EightRowsFromTheTopAndNoneForAnEmptyPicture) {
  // The first 8 rows of the picture, 128 pixels, are the piece that gets stacked below.
  Art tall = artOf(16);
  tall.height = 8;
  tall.pixels.resize(128);
  tall.indices.resize(128);
  for (const Kind& kind : {bmpkinds::kindOf(8), bmpkinds::kindOf(8, 40, true), bmpkinds::kindOf(24)}) {
    Art art = tall;
    art.height = 40;
    // The piece plus four more copies makes 40 rows, which are five bands.
    for (int n = 0; n < 4; ++n) {
      art.pixels.insert(art.pixels.end(), tall.pixels.begin(), tall.pixels.end());
      art.indices.insert(art.indices.end(), tall.indices.begin(), tall.indices.end());
    }
    const Read r = readBytes(bmpkinds::bitmapFile(art, kind));
    ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
    // The same list is wanted from the bottom-up and the top-down files: bands count from the top
    // of the picture, not from the start of the file.
    EXPECT_EQ(r.tops, (std::vector<int32_t>{0, 8, 16, 24, 32}));
  }
  Art empty;
  empty.table = {Colour{}};
  // A picture without rows is no fault: the first call of next() succeeds with 0 rows, so no band
  // start is noted.
  const Read r = readBytes(bmpkinds::bitmapFile(empty, bmpkinds::kindOf(8)));
  EXPECT_EQ(r.fault.kind, PictureFaultKind::none);
  EXPECT_TRUE(r.tops.empty());
}

// --- refused kinds ----------------------------------------------------------

std::string goodBitmap() { return bmpkinds::bitmapFile(artOf(16), bmpkinds::kindOf(8)); }

// The file is taken by value, so the caller's copy stays whole and can be used for the next case.
// A size of 2 writes 16 bits; any other size writes 32.
std::string withField(std::string file, size_t at, size_t bytes, uint32_t value) {
  if (bytes == 2) runner::putLe16(file, at, value);
  else runner::putLe32(file, at, value);
  return file;
}

struct Refused {
  std::string name;
  std::string file;
  PictureFaultKind kind;
  // The test compares value and limit in every case, so the 0 of a case that leaves them out is
  // also a demand on the reader.
  uint64_t value = 0;
  uint64_t limit = 0;
  // The bad pixel's place, compared only for an index past the table.
  int32_t x = 0, y = 0;
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

// A bitmap with an 8-bit index past its table of 4, at x 5, y 2.
std::string indexPastTable() {
  Art art = artOf(4);
  // Only the index is changed. 7 fits in 8 bits, so nothing but the table's length of 4 can show
  // that it is wrong.
  art.indices[2 * 16 + 5] = 7;
  return bmpkinds::bitmapFile(art, bmpkinds::kindOf(8));
}

std::string pngIndexPastPlte() {
  // An 8 x 8 picture whose PLTE has two colours, so index 1 is the last good one. Sample 8 * 6 + 3
  // = 51, at x 3, y 6, is 2, the first index past the table.
  pngtest::Picture p;
  p.bitDepth = 4;
  p.samples.assign(64, 1);
  p.samples[8 * 6 + 3] = 2;
  p.plte = {0, 0, 0, 255, 255, 255};
  return pngtest::encode(p);
}

std::vector<Refused> refusedKinds() {
  using K = PictureFaultKind;
  // The file header takes 14 bytes and the info header 40, so the table begins at byte 54 and,
  // with 16 entries of 4 bytes, ends at 118. The cuts follow from that: 13 is inside the file
  // header, 16 inside the header's size field, 40 inside the header, 60 inside the table, and a
  // pixel offset of 100 points into the table.
  const std::string good = goodBitmap();
  const std::string png = bmpkinds::pngFile(artOf(16), pngtest::rgbType, 8);
  // Numbers after the kind are value, limit, x and y. For sides that are no multiple of 8 they are
  // width and height. ForgedHeight claims 1048576 rows where 16 are stored, and must be refused
  // like a file cut by one byte. PngCutShort takes 20 bytes off: more than the 12 of the closing
  // IEND chunk, so the data before it is cut as well.
  std::vector<Refused> cases = {
      {"Empty", "", K::tooShort},
      {"ThirteenBytes", good.substr(0, 13), K::tooShort},
      {"NoSignature", withField(good, 0, 2, 0x4D43), K::notAPicture},
      {"CutInHeaderSize", good.substr(0, 16), K::headerCut},
      {"CutInHeader", good.substr(0, 40), K::headerCut},
      {"Os2Header12", withField(good, bmpkinds::headerSizeAt, 4, 12), K::os2Bitmap, 12},
      {"Os2Header64", withField(good, bmpkinds::headerSizeAt, 4, 64), K::os2Bitmap, 64},
      {"Header52", withField(good, bmpkinds::headerSizeAt, 4, 52), K::headerSize, 52},
      {"TwoPlanes", withField(good, bmpkinds::planesAt, 2, 2), K::planes, 2},
      {"Rle8", withField(good, bmpkinds::compressionAt, 4, 1), K::runLength, 1},
      {"Rle4", withField(withField(good, bmpkinds::bitsAt, 2, 4), bmpkinds::compressionAt, 4, 2),
       K::runLength, 2},
      {"JpegInside", withField(good, bmpkinds::compressionAt, 4, 4), K::compression, 4},
      {"SixteenBits", withField(good, bmpkinds::bitsAt, 2, 16), K::depth, 16},
      {"TwoBits", withField(good, bmpkinds::bitsAt, 2, 2), K::depth, 2},
      {"FieldsWithEightBits", withField(good, bmpkinds::compressionAt, 4, 3), K::bitFields, 8},
      {"FieldsOfFiveBits",
       bmpkinds::bitmapFile(artOf(16), bmpkinds::withMasks(bmpkinds::kindOf(32), {0x7C00, 0x03E0, 0x001F, 0})),
       K::bitFields, 32},
      {"FieldsTwiceOneByte",
       bmpkinds::bitmapFile(artOf(16), bmpkinds::withMasks(bmpkinds::kindOf(32), {0xFF, 0xFF, 0xFF00, 0})),
       K::bitFields, 32},
      {"NegativeWidth", withField(good, bmpkinds::widthAt, 4, 0xFFFFFFF0u), K::negativeWidth},
      {"TwelveWide", withField(good, bmpkinds::widthAt, 4, 12), K::sidesNotMultipleOf8, 12, 16},
      {"TableTooLongFor8Bits", withField(good, bmpkinds::coloursUsedAt, 4, 257), K::tableTooLong, 257, 256},
      {"TableTooLongFor4Bits",
       withField(bmpkinds::bitmapFile(artOf(16), bmpkinds::kindOf(4)), bmpkinds::coloursUsedAt, 4, 17),
       K::tableTooLong, 17, 16},
      {"CutInTable", good.substr(0, 60), K::tableCut},
      {"PixelOffsetInsideTable", withField(good, bmpkinds::pixelOffsetAt, 4, 100), K::pixelOffset, 100},
      {"CutInPixels", good.substr(0, good.size() - 1), K::pixelsCut},
      {"ForgedHeight", withField(good, bmpkinds::heightAt, 4, 1u << 20), K::pixelsCut},
      {"IndexPastTable", indexPastTable(), K::indexPastTable, 7, 4, 5, 2},
      {"PngIndexPastPlte", pngIndexPastPlte(), K::indexPastTable, 2, 2, 3, 6},
      {"PngTwelveWide", [] {
         // The height keeps its preset 8, which is the limit expected below; 12 * 8 * 3 samples
         // fill the picture, so only its width is at fault.
         pngtest::Picture p;
         p.width = 12;
         p.colorType = pngtest::rgbType;
         p.samples.assign(12 * 8 * 3, 9);
         return pngtest::encode(p);
       }(), K::sidesNotMultipleOf8, 12, 8},
      {"PngBadChecksum", pngtest::withBadCrc(png, "IDAT"), K::pngUnreadable},
      {"PngCutShort", png.substr(0, png.size() - 20), K::pngUnreadable},
      {"PngBadEndChunk", pngtest::withBadCrc(png, "IEND"), K::pngUnreadable},
  };
  return cases;
}

class RefusedKind : public testing::TestWithParam<Refused> {};

TEST_P(RefusedKind, NamedByItsFault) {
  const Refused& c = GetParam();
  // readBytes() goes on until a fault or the end, so it makes no difference whether open() or
  // next() finds the fault. The kinds are compared as int to print as plain numbers.
  const Read r = readBytes(c.file);
  EXPECT_EQ(int(r.fault.kind), int(c.kind));
  EXPECT_EQ(r.fault.value, c.value);
  EXPECT_EQ(r.fault.limit, c.limit);
  if (c.kind == PictureFaultKind::indexPastTable) {
    EXPECT_EQ(r.fault.x, c.x);
    EXPECT_EQ(r.fault.y, c.y);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedKind, testing::ValuesIn(refusedKinds()),
                         [](const testing::TestParamInfo<Refused>& i) { return i.param.name; });

// A bitmap from a pipe: its length cannot be told, so neither can it be
// checked against the header's size.
TEST(RefusedBitmap, FromAPipe) {
  const std::string file = goodBitmap();
  // The whole file is written before anything reads it, which works in one thread only because the
  // pipe can hold it all.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], file.data(), file.size()), ssize_t(file.size()));  // fits the buffer
  // Without this close the reader could wait for more bytes forever instead of meeting the end of
  // the file.
  close(ends[1]);
  // The stream takes over the descriptor, so the fclose() below closes the read end too.
  FILE* in = fdopen(ends[0], "rb");
  smsimage::PictureReader reader;
  // The file is complete, yet it is refused as cut: that is the expected outcome when the length
  // is unknown.
  EXPECT_EQ(int(reader.open(in).kind), int(PictureFaultKind::pixelsCut));
  std::fclose(in);
}

// --- pictures saved by image tools and game projects --------------------------

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Reads a little-endian number of up to 4 bytes, starting from the last and highest one: 28 00 00
// 00 gives 40. at() throws when the field lies past the end of the file.
uint32_t le(const std::string& file, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t n = bytes; n-- > 0;) v = v << 8 | uint8_t(file.at(at + n));
  return v;
}

// The interop pictures: each indexed one's indices and table are listed
// beside it (NAME.indices, NAME.rgb); the others show their source's colours.
TEST(ToolPictures, IndicesAndColoursAsListed) {
  SKIP_WITHOUT_FIXTURES();
  const fs::path folder = runner::fixture("interop");
  size_t read = 0, refused = 0;
  for (const std::string& name : runner::fixtureNames("interop")) {
    const std::string path = (folder / name).string();
    const std::string ext = fs::path(name).extension().string();
    if (ext != ".png" && ext != ".bmp") continue;
    SCOPED_TRACE(path);
    const std::string file = runner::readFile(path);
    const Read r = readBytes(file);
    // This check has to come before the next one: a 12-byte header ends at byte 26, so byte 30
    // holds no compression field in such a file.
    if (ext == ".bmp" && le(file, 14, 4) == 12) {
      EXPECT_EQ(int(r.fault.kind), int(PictureFaultKind::os2Bitmap));
      ++refused;
      continue;
    }
    // Byte 30 is the compression field, and 1 means 8-bit run lengths.
    if (ext == ".bmp" && le(file, 30, 4) == 1) {
      EXPECT_EQ(int(r.fault.kind), int(PictureFaultKind::runLength));
      ++refused;
      continue;
    }
    ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
    ++read;
    // The part before "__" names the source picture. A name without "__" is its own source,
    // extension included, since substr() then takes all of it.
    const std::string source = name.substr(0, name.find("__"));
    const std::vector<uint8_t> indices =
        bytesOf(runner::readFile((folder / source).string() + ".indices"));
    const std::vector<uint8_t> rgb = bytesOf(runner::readFile((folder / source).string() + ".rgb"));
    std::vector<Colour> want;
    // Three bytes of .rgb for each index, always opaque: the interop pictures are expected to have
    // no transparency.
    for (const uint8_t index : indices) want.push_back({rgb[3 * index], rgb[3 * index + 1], rgb[3 * index + 2], 255});
    EXPECT_EQ(firstDifference(r.pixels, want, r.info.width), "");
    // Matching colours are not enough for these files: the indices and the order of the table must
    // be those listed too. A reader that renumbered the colours would pass the check above and
    // fail here.
    if (runner::exists(path + ".indices")) {
      ASSERT_TRUE(r.info.indexed);
      EXPECT_TRUE(r.indices == bytesOf(runner::readFile(path + ".indices")));
      const std::vector<uint8_t> table = bytesOf(runner::readFile(path + ".rgb"));
      for (size_t n = 0; n < r.info.table.size(); ++n) {
        const smsimage::Rgba& c = r.info.table[n];
        EXPECT_EQ((std::vector<uint8_t>{c.r, c.g, c.b}),
                  (std::vector<uint8_t>(table.begin() + long(3 * n), table.begin() + long(3 * n + 3))))
            << "entry " << n;
      }
    }
  }
  // The lower bounds keep the test from passing on an empty or half-filled folder, where the loop
  // would check little or nothing.
  EXPECT_GE(read, 60u);
  EXPECT_GE(refused, 20u);
}

// An independent reading of an uncompressed bitmap: the whole file, each
// pixel's bits picked out where the row formula puts them.
std::vector<Colour> plainBitmapPixels(const std::string& file) {
  // Fixed places in the file: pixel offset at 10, header size at 14, width at 18, height at 22,
  // bits per pixel at 28. A negative height means that rows are stored from the top.
  const uint32_t offset = le(file, 10, 4), header = le(file, 14, 4), bits = le(file, 28, 2);
  const int32_t width = int32_t(le(file, 18, 4)), height = int32_t(le(file, 22, 4));
  const int32_t rows = height < 0 ? -height : height;
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes.
  const size_t rowBytes = (size_t(width) * bits + 31) / 32 * 4;
  uint32_t entries = le(file, 46, 4);
  if (entries == 0 && bits <= 8) entries = 1u << bits;
  std::vector<Colour> pixels;
  for (int32_t y = 0; y < rows; ++y) {
    // In a bottom-up file picture row 0 is the last one stored, hence rows - 1 - y.
    const size_t row = offset + rowBytes * size_t(height < 0 ? y : rows - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const size_t bit = size_t(x) * bits;
      if (bits <= 8) {
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit 12: byte
        // 1, shifted by 8 - 4 - 4 = 0, so its low half is the index.
        const unsigned index = uint8_t(file.at(row + bit / 8)) >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        // The table follows the header, 4 bytes an entry, stored blue, green, red; that is why the
        // channels are taken from at + 2 down to at.
        const size_t at = 14 + header + 4 * index;
        pixels.push_back({uint8_t(file.at(at + 2)), uint8_t(file.at(at + 1)), uint8_t(file.at(at)), 255});
      } else {
        const size_t at = row + bit / 8;
        pixels.push_back({uint8_t(file.at(at + 2)), uint8_t(file.at(at + 1)), uint8_t(file.at(at)), 255});
      }
    }
  }
  return pixels;
}

class ProjectPicture : public testing::TestWithParam<std::string> {};

TEST_P(ProjectPicture, ReadAsAPlainDecodeSeesIt) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("real/image/" + GetParam());
  const std::string file = runner::readFile(path);
  const Read r = readBytes(file);
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  std::vector<Colour> want;
  // Bitmaps are checked against plainBitmapPixels(), PNG files against a decode by the pngtest
  // helpers, so the reader is never compared with itself except for alpha.
  if (GetParam().find(".bmp") != std::string::npos) {
    want = plainBitmapPixels(file);
  } else if (pngtest::indicesOf(file).empty()) {
    // Grey: libpng's own bytes, one a pixel.
    ADD_FAILURE() << "not an indexed PNG";
  } else {
    EXPECT_TRUE(r.indices == pngtest::indicesOf(file));
    const std::vector<uint8_t> rgb = pngtest::expandedColoursOf(file);
    for (size_t n = 0; n + 2 < rgb.size(); n += 3) {
      // Alpha is copied from the reader's own result, so this test says nothing about it;
      // TrnsEntriesGiveAlpha looks at that. at() throws if the reader gave too few pixels.
      want.push_back({rgb[n], rgb[n + 1], rgb[n + 2], r.pixels.at(n / 3).a});
    }
  }
  EXPECT_EQ(firstDifference(r.pixels, want, r.info.width), "");
}

INSTANTIATE_TEST_SUITE_P(
    Real, ProjectPicture,
    testing::Values("smslinux_sprites_8bpp.bmp", "smslinux_idle_org_8bpp_clrused0.bmp",
                    "smslinux_idle_4bpp_v4.bmp", "smslinux_moon_4bpp.bmp",
                    "smslinux_font_tiles_1bpp.bmp", "smslinux_gotris_small_24bpp.bmp",
                    "candykid_splash.bmp", "candykid_game_tiles.png", "candykid_sprites.png",
                    "platformexplorer_run_rght_04.png", "sgdk_linescroll_bg.png",
                    "sgdk_platformer_player.png", "miniplanets_planets.png",
                    "dragon_error_font.png"),
    [](const testing::TestParamInfo<std::string>& i) { return i.param.substr(0, i.param.find('.')); });

// libpng's own grey bytes, one a pixel, from a memory file.
struct MemoryFile {
  const std::string* bytes;
  // The next byte to hand out. It never passes the size, so the subtraction in readMemory() cannot
  // wrap round.
  size_t at;
};

void readMemory(png_structp png, png_bytep out, size_t length) {
  auto* f = static_cast<MemoryFile*>(png_get_io_ptr(png));
  // png_error() does not return: it jumps back to the setjmp() in decodeGrey(), so the copy below
  // is not reached with too few bytes left.
  if (f->bytes->size() - f->at < length) png_error(png, "cut short");
  std::memcpy(out, f->bytes->data() + f->at, length);
  f->at += length;
}

// The buffers belong to the caller because a libpng error leaves by longjmp(), which runs no
// destructors; vectors made in here could be lost on that way out.
bool decodeGrey(png_structp png, png_infop info, MemoryFile* f, std::vector<uint8_t>* out,
                std::vector<png_bytep>* rows) {
  // Any libpng error from the calls below comes back to this line and ends as false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, f, readMemory);
  png_read_info(png, info);
  // At 8 bits of plain grey a row is exactly one byte a pixel, so the buffer can be laid out
  // without any conversion.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || png_get_bit_depth(png, info) != 8) {
    return false;
  }
  const size_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // The buffer gets its full size before the row pointers are taken; growing it later would leave
  // them pointing at freed memory.
  out->assign(width * height, 0);
  for (size_t y = 0; y < height; ++y) rows->push_back(out->data() + y * width);
  png_read_image(png, rows->data());
  return true;
}

// A grey PNG of the bad-apple film (its first frame, all black), with a
// PLTE that a grey file may not have: each pixel grey, as libpng decodes it.
TEST(ProjectGreyPicture, GreyToAllThreeChannels) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("real/image/sgdk_badapple_T0000_gray.png");
  const std::string file = runner::readFile(path);
  const Read r = readBytes(file);
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  // The PLTE in the file must not make it count as indexed; the colour type decides.
  EXPECT_FALSE(r.info.indexed);
  EXPECT_EQ(r.info.width, 320);
  EXPECT_EQ(r.info.height, 224);
  // Reading starts behind the 8-byte PNG signature, and png_set_sig_bytes() below tells libpng so.
  // The two numbers must agree, or libpng would look for the first chunk in the wrong place.
  MemoryFile memory{&file, 8};
  std::vector<uint8_t> grey;
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_sig_bytes(png, 8);
  // The result is kept until libpng's structures are freed; an ASSERT placed before that would
  // return from the test and leak them.
  const bool decoded = decodeGrey(png, info, &memory, &grey, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  ASSERT_TRUE(decoded);
  std::vector<Colour> want;
  for (const uint8_t g : grey) want.push_back({g, g, g, 255});
  EXPECT_EQ(firstDifference(r.pixels, want, 320), "");
}

// The sgdk pictures' tRNS: entry 0 transparent.
TEST(ProjectPngAlpha, TrnsEntriesGiveAlpha) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture("real/image/sgdk_platformer_player.png");
  const Read r = readBytes(runner::readFile(path));
  ASSERT_EQ(r.fault.kind, PictureFaultKind::none);
  ASSERT_EQ(r.info.table.size(), 8u);
  size_t transparent = 0;
  // Each entry with alpha below 128 adds 1. The test asks for at least one such entry, not for a
  // particular place in the table.
  for (const smsimage::Rgba& c : r.info.table) transparent += c.a < 128;
  EXPECT_GE(transparent, 1u);
}

}  // namespace
