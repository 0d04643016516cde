// A decoder of the ZX7 format, written from the format's description alone
// (apart from the encoder, which the tests check against it): what both of
// the console's loaders, to VRAM and to RAM, make of a stream. They agree
// byte for byte, so one model serves both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lz_reader.hpp"

namespace smsdecode {

// The bytes `stream` unpacks to. Throws LoadError (saying at which byte) on an
// empty or cut-short stream, a copy reaching before the first byte written,
// a length code of more than 16 zero bits (no code of the format), bytes
// after the end marker, or output past `maxOutput` bytes. The stream ends
// with the bit byte holding the end marker's last bit; the two bytes the
// loaders read after it are not part of it (they need not exist here).
std::vector<uint8_t> decodeZx7(const std::vector<uint8_t>& stream, size_t maxOutput = size_t{1} << 24);

}  // namespace smsdecode
