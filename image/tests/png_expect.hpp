// What tilecut should write for a picture, worked out directly from the
// Master System's tile and colour formats, and the 8-bit bitmap of a picture
// for comparing the two input formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

// Pattern file for 8-row bands: 8 x 8 tiles left to right, then top to
// bottom; each tile row is four plane bytes, leftmost pixel in bit 7, from
// the low 4 bits of each index. `indices` run top row first.
std::string tilesOf(const std::vector<uint8_t>& indices, uint32_t width,
                    uint32_t height);

// The colour indices (low 4 bits) back out of such a pattern file.
std::vector<uint8_t> indicesOfTiles(const std::string& tiles, uint32_t width,
                                    uint32_t height);

// Palette file for colours given as red, green, blue triples (missing
// entries black): two bits per channel, blue in bits 5-4, green 3-2, red 1-0,
// ending before the first group of 16 entries that all come out 0.
std::string colourBytesOf(const std::vector<uint8_t>& rgb);

// An uncompressed 8-bit bitmap with a 256-entry colour table.
std::string bitmapOf(const std::vector<uint8_t>& indices, uint32_t width,
                     uint32_t height, const std::vector<uint8_t>& rgb);

// Width and height from a PNG file's IHDR.
uint32_t pngWidth(const std::string& png);
uint32_t pngHeight(const std::string& png);

// The red, green, blue bytes of a PNG file's PLTE chunk.
std::vector<uint8_t> plteOf(const std::string& png);

// The colour of every pixel of a PNG as red, green, blue, top row first, as
// libpng gives it when asked to expand the palette or the grey levels (16
// bits scaled to 8, any alpha dropped). Empty when libpng cannot read the
// file.
std::vector<uint8_t> expandedColoursOf(const std::string& png);

// The colour index of every pixel of a palette PNG, one a byte, top row
// first, as libpng unpacks them. Empty when libpng cannot read the file.
std::vector<uint8_t> indicesOf(const std::string& png);

}  // namespace pngtest
