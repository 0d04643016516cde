// A decoder of the aPLib format, written from the format's description alone
// (apart from the encoder, which the tests check against it), with a model
// of each of the console's loaders: the RAM one, and the to-VRAM tile loader
// with the alternate carry flag its caller left set or clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lz_reader.hpp"

namespace smsdecode {

enum class AplibLoader {
  Ram,             // SMS_decompressaPLib
  VramCarryClear,  // UNSAFE_SMS_loadaPLibcompressedTiles, caller's alternate carry clear
  VramCarrySet,    // the same with it set
};

// The bytes the loader writes for `stream`. Throws LoadError (saying at which
// byte) where the loader would not write the data the stream stands for:
// an empty or cut-short stream; the R0 form before any 10 or 110 copy has
// set R0 (the register holds what an earlier load or the caller left);
// a copy from before the first byte or from offset 0; a number or a length
// past 16 bits; on the VRAM loader a copy of 256 bytes or more (it loses its
// place in the bit stream) and, with the carry set, an end code before the
// first copy (it does not end the stream there); bytes after the end; or
// output past `maxOutput` bytes.
std::vector<uint8_t> decodeAplib(const std::vector<uint8_t>& stream, AplibLoader loader,
                                 size_t maxOutput = size_t{1} << 24);

}  // namespace smsdecode
