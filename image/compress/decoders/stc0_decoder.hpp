// A decoder of the STC0 tile format, written from the format's description
// alone (apart from the encoder): what the console's loader makes of a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

// The group whose control byte is stream[at] (first code 01, 10 or 11), its
// raw bytes after it: appends the 4 bytes it writes to `out` and returns the
// offset after its last raw byte. Throws LoadError when the stream ends
// inside it. STC4's groups from 0x40 up are the same.
size_t decodeStc0Group(const std::vector<uint8_t>& stream, size_t at, std::vector<uint8_t>& out);

// The bytes a whole file writes (a multiple of 4; none for the file 00).
// Throws LoadError for a file cut short (no end byte, or a group's raw bytes
// missing) and for bytes after the end byte.
std::vector<uint8_t> decodeStc0(const std::vector<uint8_t>& stream);

}  // namespace smsdecode
