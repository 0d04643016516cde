// Test fixtures: PNG files built at run time with libpng's writer, and a few
// ways of damaging them at the chunk level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

// PNG colour types as stored in IHDR.
constexpr int greyType = 0;
constexpr int rgbType = 2;
constexpr int paletteType = 3;
constexpr int greyAlphaType = 4;
constexpr int rgbaType = 6;

struct Picture {
  uint32_t width = 8;
  uint32_t height = 8;
  int colorType = paletteType;
  int bitDepth = 8;
  bool interlaced = false;
  // Top row first, rows left to right, one byte per channel of each pixel
  // (one index per pixel for palette pictures, whatever the bit depth), two
  // bytes (high first) at bit depth 16.
  std::vector<uint8_t> samples;
  std::vector<uint8_t> plte;  // red, green, blue per entry
  std::vector<uint8_t> trns;  // one alpha per palette entry, when not empty
  // Grey and RGB pictures: the one transparent colour (grey, or red, green,
  // blue), when not empty.
  std::vector<uint16_t> trnsKey;
  bool withText = false;      // add a tEXt chunk before the image data
  // Stop after this many rows and leave the file without its end, as a
  // download cut short would (not interlaced only). The samples then need
  // hold only these rows.
  uint32_t rowsToWrite = UINT32_MAX;
};

// The PNG file for `picture`; fails the running test if libpng refuses it.
std::string encode(const Picture& picture);

// Offset of the first chunk of the given type (its length field), or
// std::string::npos.
size_t findChunk(const std::string& png, const char* type);

// The file with the first chunk of that type taken out.
std::string withoutChunk(const std::string& png, const char* type);

// The file with one data byte of the first chunk of that type changed, so
// that the chunk's CRC no longer matches.
std::string withBadCrc(const std::string& png, const char* type);

}  // namespace pngtest
