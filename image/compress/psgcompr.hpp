// Tile patterns to the "Phantasy Star Gaiden" compressed tile format, the one
// the console-side loader decodes straight into video memory.
#pragma once

#include <cstdint>
#include <vector>

// Tile patterns (32 bytes per tile, concatenated; size a multiple of 32) in the
// "Phantasy Star Gaiden" tile format. No tiles -> an empty vector (a 0-byte file).
// Each plane takes the encoding with the fewest bytes; copies read only
// earlier planes of the same tile. Throws std::invalid_argument when the size
// is not a multiple of 32 or there are more than 65535 tiles.
std::vector<uint8_t> psgCompress(const std::vector<uint8_t>& tiles);
