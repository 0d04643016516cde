// Decoders of the 1-bit and 2-bit tile files, written from the format's
// description alone (apart from the encoders): the 32-byte tiles the
// console's loaders write to video memory for a whole file.
#pragma once

#include <cstdint>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

// 8 bytes a tile, loaded with color0 and color1 (only their low 4 bits
// count). Throws LoadError for an empty file (size 0 makes the loader write
// 65536 rows), a size over 65535 (the loader's size is 16 bits) and a size
// that is not a whole number of tiles.
std::vector<uint8_t> decode1bpp(const std::vector<uint8_t>& file, uint8_t color0, uint8_t color1);

// 16 bytes a tile. Throws LoadError for an empty or odd-sized file (the
// loader then runs on through 32768 rows), a size over 65535 and a size
// that is not a whole number of tiles.
std::vector<uint8_t> decode2bpp(const std::vector<uint8_t>& file);

}  // namespace smsdecode
