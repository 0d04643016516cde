// Tile patterns (or any bytes in groups of 4) to the STC4 compressed tile
// format, the one the console-side loader unpacks straight into video memory
// through a 4-byte buffer that it keeps from one load to the next.
#pragma once

#include <cstdint>
#include <vector>

// `data` (its size a multiple of 4) -> the STC4 stream with the fewest bytes
// (a shortest path over the groups), then the end byte 0x00. The first group
// never refers to the loader's buffer, which still holds what an earlier
// load left there. No data -> the single byte 0x00. Throws
// std::invalid_argument when the size is not a multiple of 4.
std::vector<uint8_t> stc4Compress(const std::vector<uint8_t>& data);
