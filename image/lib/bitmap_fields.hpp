// What both bitmap readers (readers.hpp's 8-bit one for tilecut, the
// picture reader's bands) read the same way: little-endian fields, the
// 14-byte file header, and the file's length.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace smsimage {

constexpr uint32_t fileHeaderSize = 14;

inline uint32_t le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
inline uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// The file header into `head`: the `got` bytes already read from `start`
// (at least 8, the picture readers' sniff), the rest from `file`; false
// when the file ends before it does.
inline bool readFileHeader(FILE* file, const uint8_t* start, size_t got, uint8_t (&head)[fileHeaderSize]) {
  std::memcpy(head, start, got);
  return got >= sizeof head ||
         (got >= 8 && std::fread(head + got, 1, sizeof head - got, file) == sizeof head - got);
}

// Length of the file in bytes, or -1 when it cannot be told (a pipe).
inline off_t fileLength(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

}  // namespace smsimage
