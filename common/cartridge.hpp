// The cartridge header the console's boot ROM looks for: "TMR SEGA" at
// 0x7FF0, a checksum of the image, the product code, the region and the
// size code. smsplay and smsview put it on every image they build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace common {

constexpr std::size_t headerAt = 0x7FF0;        // 16 bytes, below the end of 32 KB
constexpr std::size_t smallCartridge = 0x8000;  // 32 KB
constexpr std::size_t largestCartridge = 0x100000;  // 1 MB

// The high nibble of the header's last byte.
enum class Region : uint8_t {
  masterSystemExport = 0x4,
  gameGearInternational = 0x7,
};

// The smallest image size with a size code (32 KB, 64 KB, 128 KB, ... 1 MB)
// that holds `bytes`, or 0 when none does.
std::size_t cartridgeSize(std::size_t bytes);

// The sum of every byte but the header's 16, as the boot ROM adds them up:
// 0x0000-0x7FEF, then 0x8000 to the end; the low 16 bits.
uint16_t checksumOf(const std::vector<uint8_t>& image);

// Writes the header into `image` (one of the sizes above, its bytes
// 0x0000-0x7FEF and from 0x8000 on already in place): reserved bytes 0,
// the checksum, product code 0, version 0, the region and the size code.
void writeHeader(std::vector<uint8_t>& image, Region region);

}  // namespace common
