// Exhaustive searches for the fewest bytes of the two LZ formats, written
// here from the formats' costs alone: the yardsticks for the encoders'
// minimality on small inputs (they take time in the data's length times the
// window times the copy lengths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testfmt {

// Fewest bytes of a ZX7 stream of `data` (not empty): every literal and
// every copy of every offset (1 to 2176) and length (2 to 65536) that the
// data allow, at their costs in bits.
size_t shortestZx7(const std::vector<uint8_t>& data);

// Fewest bytes of an aPLib stream for the RAM loader (data not empty), over
// every state the loader can be in: position, R0 (unset until a 10 or 110
// copy) and whether the last tag was a literal or 111; every tag, offset
// and length the data allow.
size_t shortestAplib(const std::vector<uint8_t>& data);

}  // namespace testfmt
