// Any data (tiles or a name table) to the ZX7 format, the one that
// SMS_loadZX7compressedTiles (to VRAM) and SMS_decompressZX7 (to RAM) unpack.
#pragma once

#include <cstdint>
#include <vector>

// The ZX7 stream of `data` with the fewest bytes the format allows: a
// shortest path over the data with the format's fixed costs in bits (a
// literal 9, a copy 10 + 2k for a length of 2^k + 1 to 2^(k+1), 4 more from
// over 128 back), so never longer than the format's reference compressor's.
//
// No data: an empty vector. There is no ZX7 stream of no data (the loaders
// always write a first byte), so an empty result is no stream to load: a
// caller refuses, or writes an empty file that nothing must load.
//
// Time: about linear in the data (long runs and repeats included); memory:
// about 7 bytes a data byte plus 300 KB. Throws std::length_error for 2^28
// bytes or more.
std::vector<uint8_t> zx7Compress(const std::vector<uint8_t>& data);
