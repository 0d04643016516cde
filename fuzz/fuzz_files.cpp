/*
 * Moves whole files through stdio, assembles 32-bit numbers from bytes and, with zlib, recomputes
 * PNG checksums in a memory image.
 */
#include "fuzz_files.hpp"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzfiles {

std::string readAll(const std::string& path) {
  std::string data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(2);
  }
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  std::fclose(f);
  return data;
}

void writeAll(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // fclose belongs to the test because buffered bytes may be written only then, and fail only
  // then.
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

long fileLength(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// The caller must make sure that four bytes exist from `at`. The uint8_t casts keep a negative
// char from spreading its sign over the higher bytes.
uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// A chunk: 4-byte big-endian length, 4-byte type, the data, then the
// CRC-32 of type and data.
void fixPngCrcs(std::string& image) {
  if (image.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return;
  size_t at = 8;
  // 12 is a chunk without data, so the subtraction below cannot wrap.
  while (at + 12 <= image.size()) {
    const uint64_t length = be32(image, at);
    // A chunk that runs past the end stops the walk, as no later chunk can be located.
    if (length > image.size() - at - 12) return;
    const auto* start = reinterpret_cast<const Bytef*>(image.data() + at + 4);
    const uint32_t crc = uint32_t(crc32(0, start, uInt(length + 4)));
    // Stored high byte first. For a chunk with no data the CRC covers 4 bytes, goes to at + 8, and
    // the next chunk starts at at + 12.
    for (int i = 0; i < 4; ++i) image[at + 8 + length + i] = char(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

}  // namespace fuzzfiles
