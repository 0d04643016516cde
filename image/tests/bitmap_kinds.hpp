// Builds Windows bitmap files of every kind the picture reader takes (and a
// few it refuses), and PNG files of every type, in memory for the tests: 1, 4, 8, 24 and 32 bits per
// pixel, 40-, 108- and 124-byte headers, channel masks, rows bottom-up or
// top-down.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bmpkinds {

struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A picture as its painter sees it: a colour a pixel, top row first; and,
// for the indexed kinds, an index a pixel into `table`.
struct Art {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Colour> pixels;
  std::vector<uint8_t> indices;
  std::vector<Colour> table;
};

struct Kind {
  unsigned bits = 8;        // 1, 4, 8, 24 or 32
  unsigned header = 40;     // 40, 108 or 124
  bool topDown = false;
  uint32_t compression = 0;  // 0 plain, 3 channel masks
  // 32 bits: the masks of red, green, blue, alpha (alpha written only in a
  // 108- or 124-byte header).
  std::array<uint32_t, 4> masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  bool coloursUsedZero = false;  // write 0 in the colours-used field
  uint32_t gap = 0;              // spare bytes before the pixel data
};

// A kind of so many bits, header size and row order; the same with channel
// masks (BI_BITFIELDS).
Kind kindOf(unsigned bits, unsigned header = 40, bool topDown = false);
Kind withMasks(Kind kind, std::array<uint32_t, 4> masks);

// The bitmap file of `art` in that kind (the indexed kinds write its
// indices and table, the others its colours).
std::string bitmapFile(const Art& art, const Kind& kind);

// The PNG file of `art` in a colour type and bit depth (pngtest's
// numbering): palette PNGs write its indices and table (with tRNS when any
// entry is not opaque), the others its colours, 16-bit channels as v * 257.
std::string pngFile(const Art& art, int colorType, int bitDepth, bool interlaced = false);

// A picture file of one kind, named for the test's cases.
struct NamedFile {
  std::string name;
  std::string file;
};

// `art` as a PNG of palette 4 and 8 bits, RGB and RGBA of 8 and 16 bits,
// each plain and interlaced: "PngPalette4", ..., "PngRgba16Interlaced".
std::vector<NamedFile> pngKinds(const Art& art);

// Offsets of header fields.
constexpr size_t headerSizeAt = 14, widthAt = 18, heightAt = 22, planesAt = 26, bitsAt = 28,
                 compressionAt = 30, coloursUsedAt = 46, pixelOffsetAt = 10;

}  // namespace bmpkinds
