// A decoder of the STC4 tile format, written from the format's description
// alone (apart from the encoder): what the console's loader makes of a stream,
// given what its 4-byte buffer holds from an earlier load (or that nobody
// knows what it holds).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

using Stc4Buffer = std::array<uint8_t, 4>;

struct Stc4Load {
  std::vector<uint8_t> bytes;         // what the stream writes, a multiple of 4
  std::optional<Stc4Buffer> buffer;   // the buffer afterwards (unknown: nothing wrote it)
};

// The bytes a whole file writes, the loader's buffer holding `before` at the
// start (nullopt: whatever the RAM or an unknown earlier load left). Throws
// LoadError for a file cut short, bytes after the end byte, and, with an
// unknown `before`, a repeat or a diff keeping a buffer byte before any group
// has written the buffer: the stream then depends on the loader's earlier state.
Stc4Load decodeStc4(const std::vector<uint8_t>& stream, std::optional<Stc4Buffer> before = std::nullopt);

}  // namespace smsdecode
