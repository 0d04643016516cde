// Simple greedy encoders of the two LZ formats, written here from the
// formats as the yardstick the shortest-path encoders must never exceed:
// at each position the longest copy the rules allow (the nearest offset
// among equal lengths), else a single byte. The fuzz targets link them too.
#pragma once

#include <cstdint>
#include <vector>

namespace testfmt {

// ZX7: copies of 2 to 65536 bytes from up to 2176 back. No data: no stream.
std::vector<uint8_t> greedyZx7(const std::vector<uint8_t>& data);

struct GreedyAplib {
  std::vector<uint8_t> stream;
  bool throughRam = false;  // the to-VRAM rules allowed no stream: the RAM one
};

// aPLib: a copy from R0 when the longest copy's offset is R0 right after a
// single byte; 110 for 2 or 3 bytes up to 127 back; else 10. Single bytes:
// 111 0 for 0x00, 111 from up to 15 back, else a literal. For the to-VRAM
// loader (vram): copies of at most 255 bytes, offsets below 32000, and
// before the first copy only literals, 111 0 and 10 copies; with no copy at
// all, the RAM stream and throughRam. No data: no stream.
GreedyAplib greedyAplib(const std::vector<uint8_t>& data, bool vram);

}  // namespace testfmt
