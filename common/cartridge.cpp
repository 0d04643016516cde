/*
 * Sizes an image, sums its bytes and stamps its 16-byte header. The image must already have a
 * length from the size table, since the header's size code is looked up by exact match.
 */
#include "cartridge.hpp"

#include <cstring>

namespace common {

namespace {

// Size codes of the header's last byte and the sizes they stand for.
struct SizeCode {
  std::size_t bytes;
  uint8_t code;
};
constexpr SizeCode sizeCodes[] = {{0x8000, 0xC},  {0x10000, 0xE},  {0x20000, 0xF},
                                  {0x40000, 0x0}, {0x80000, 0x1}, {0x100000, 0x2}};

uint8_t sizeCode(std::size_t bytes) {
  for (const SizeCode& s : sizeCodes) {
    if (s.bytes == bytes) return s.code;
  }
  return 0xC;
}

}  // namespace

// The table ascends, so the first fit is the smallest: 40000 bytes skip 0x8000 and give 0x10000,
// and 0 bytes give 0x8000.
std::size_t cartridgeSize(std::size_t bytes) {
  for (const SizeCode& s : sizeCodes) {
    if (s.bytes >= bytes) return s.bytes;
  }
  return 0;
}

uint16_t checksumOf(const std::vector<uint8_t>& image) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i < headerAt || i >= smallCartridge) sum += image[i];
  }
  return uint16_t(sum & 0xFFFF);
}

void writeHeader(std::vector<uint8_t>& image, Region region) {
  std::memcpy(&image[headerAt], "TMR SEGA", 8);
  image[headerAt + 8] = 0;
  image[headerAt + 9] = 0;
  std::memset(&image[headerAt + 12], 0, 3);  // product code 0, version 0
  // A 32 KB image for masterSystemExport gets 0x4C: region 4 above, size code 0xC below.
  image[headerAt + 15] = uint8_t(uint8_t(region) << 4 | sizeCode(image.size()));
  const uint16_t sum = checksumOf(image);
  image[headerAt + 10] = uint8_t(sum & 0xFF);
  image[headerAt + 11] = uint8_t(sum >> 8);
}

}  // namespace common
