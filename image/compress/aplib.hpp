// Any data to the aPLib format, for the console library's two loaders:
// SMS_decompressaPLib (to RAM: maps and other data) and
// UNSAFE_SMS_loadaPLibcompressedTiles (tiles straight to VRAM, screen off).
#pragma once

#include <cstdint>
#include <vector>

// The stream for the RAM loader: a shortest path over the format's costs
// in bits, with the last offset (R0) in the state (see aplib_parse.cpp);
// on small data it is as short as an exhaustive search over every state of
// the loader finds. It never uses the R0 form before a 10 or 110 copy has
// set R0 (neither loader resets R0 at the start of a load).
//
// Time: about linear in the data (long runs and repeats included); memory:
// about 13 bytes a data byte plus 1.5 MB.
//
// No data: an empty vector. There is no aPLib stream of no data (the loaders
// always write a first byte), so an empty result is no stream to load: a
// caller refuses, or writes an empty file that nothing must load.
//
// Throws std::length_error for 2^28 bytes or more.
std::vector<uint8_t> aplibCompress(const std::vector<uint8_t>& data);

struct AplibTiles {
  std::vector<uint8_t> stream;
  // True when the data allow no stream that the to-VRAM loader reads right
  // whatever its caller left in the alternate carry (no copy in the data can
  // be the first one: a few tiles of noise). `stream` is then the RAM
  // loader's stream, which must be unpacked to RAM and copied to VRAM.
  bool loadThroughRam = false;
};

// The stream for the to-VRAM loader, which the RAM loader reads alike: the
// same parse under that loader's rules as well (copies of at most 255
// bytes; before the first copy only literals and 0x00 bytes; a first copy
// that loads the same whatever the caller's carry: a 10 copy, a 111 copy
// whose byte and the one before it are equal, a 110 copy whose bytes equal
// those 128 further back; offsets below 32000). No data: an empty stream,
// as above.
AplibTiles aplibCompressTiles(const std::vector<uint8_t>& data);
