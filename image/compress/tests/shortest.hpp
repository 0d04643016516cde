// Exhaustive searches for the fewest bytes each format allows, built on the
// test decoders only: the yardstick for the encoders' minimality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testfmt {

// Fewest bytes (after E) of any encoding of plane p that the decoder turns
// into planes[p], given planes[0..p-1] of the same tile: every code, every
// method byte and every mask or value byte is tried.
size_t shortestPlane(uint8_t planes[4][8], int p);

// Fewest bytes of a whole tile file for `tiles` (sum over the planes, E bytes
// and the count).
size_t shortestPsg(const std::vector<uint8_t>& tiles);

// Fewest bytes of any STM stream (width and end byte included) decoding to
// `entries`: a shortest path over the decoder's whole state (position,
// current HH, pending restore and its value) with every setter byte and every
// run the decoder accepts as an edge.
size_t shortestStm(const std::vector<uint16_t>& entries);

}  // namespace testfmt
