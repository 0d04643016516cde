// Exhaustive searches for the fewest bytes of an STC0 or STC4 stream, built
// on the decoders only: the yardstick for the encoders' minimality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testfmt {

// Fewest bytes of an STC0 stream for `data` (a multiple of 4 bytes): per
// group every one of the 256 control bytes, with the raw bytes its 01 codes
// take from the data, kept when the decoder writes the group from it.
size_t shortestStc0(const std::vector<uint8_t>& data);

// Fewest bytes of an STC4 stream for `data` that loads right whatever the
// buffer held before: a shortest path over the decoder's states (groups
// written, the buffer as the decoder reports it), every control byte 0x01 to
// 0xFF an edge when the decoder, started in that state, writes the data's
// next groups from it (the raw bytes taken from the data where the byte's
// codes or R bits ask for them).
size_t shortestStc4(const std::vector<uint8_t>& data);

}  // namespace testfmt
