// The shortest STM stream for a row-major list of name-table entries.
#pragma once

#include <cstdint>
#include <vector>

namespace stm {

// Width byte, the fewest command bytes that write `entries`, end byte.
// Entries must have bits 13 to 15 clear, and be fewer than 2^26 (so that 32
// steps for each fit 32-bit indices).
std::vector<uint8_t> shortestStream(const std::vector<uint16_t>& entries, uint8_t widthByte);

}  // namespace stm
