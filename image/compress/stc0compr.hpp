// Tile patterns (or any bytes in groups of 4) to the STC0 compressed tile
// format, the one the console-side loader unpacks straight into video memory.
#pragma once

#include <cstdint>
#include <vector>

// The cheapest encoding of one group of 4 bytes: a control byte with first
// code 01, 10 or 11 (0x40-0xFF), then its raw bytes.
struct StcGroup {
  uint8_t bytes[5] = {};
  uint8_t size = 0;  // 1 to 5
};
StcGroup stc0Group(const uint8_t* four);

// `data` (its size a multiple of 4) -> the STC0 stream with the fewest bytes:
// each group its cheapest control byte, then the end byte 0x00. No data ->
// the single byte 0x00. Throws std::invalid_argument when the size is not a
// multiple of 4.
std::vector<uint8_t> stc0Compress(const std::vector<uint8_t>& data);
