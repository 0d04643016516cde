#include "rom.hpp"

#include <cstring>

namespace smsview {

namespace {

constexpr std::size_t markAt = 0x0008;
constexpr char mark[] = "smsview ";
constexpr std::size_t loadListAt = 0x0010;
constexpr std::size_t loadListSlots = 6;
constexpr std::size_t slotBytes = 6;
constexpr std::size_t largestCode = 0x4000;  // leaves room for every block

// VDP address words: the command in the top two bits.
constexpr unsigned vramWrite = 0x4000;
constexpr unsigned colourRamWrite = 0xC000;
constexpr unsigned nameTableAt = 0x3800;

void put16(std::vector<uint8_t>& image, std::size_t at, unsigned value) {
  image[at] = uint8_t(value & 0xFF);
  image[at + 1] = uint8_t(value >> 8 & 0xFF);
}

struct Writer {
  std::vector<uint8_t>& image;
  std::size_t at;    // where the next block's bytes go
  std::size_t slot;  // the next load-list entry

  // A block of bytes for `address`; none for an empty one, whose length of
  // 0 would end the list.
  void block(const std::vector<uint8_t>& bytes, unsigned address) {
    if (bytes.empty()) return;
    std::memcpy(&image[at], bytes.data(), bytes.size());
    const std::size_t entry = loadListAt + slotBytes * slot++;
    put16(image, entry, unsigned(bytes.size()));
    put16(image, entry + 2, unsigned(at));
    put16(image, entry + 4, address);
    at += bytes.size();
  }
};

std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& entries) {
  std::vector<uint8_t> bytes;
  for (const uint16_t e : entries) {
    bytes.push_back(uint8_t(e & 0xFF));
    bytes.push_back(uint8_t(e >> 8));
  }
  return bytes;
}

}  // namespace

Fault checkCode(const std::vector<uint8_t>& code, const std::string& path) {
  const bool fits = code.size() >= loadListAt + slotBytes * loadListSlots && code.size() <= largestCode;
  if (!fits || std::memcmp(&code[markAt], mark, 8) != 0) return fault(Why::codeDamaged, path);
  return {};
}

std::vector<uint8_t> buildRom(const std::vector<uint8_t>& code, const RomContent& c) {
  std::vector<uint8_t> image(common::smallCartridge, 0xFF);
  std::memcpy(image.data(), code.data(), code.size());
  std::memset(&image[loadListAt], 0, slotBytes * loadListSlots);
  Writer w{image, code.size(), 0};
  w.block(c.patterns, vramWrite | unsigned(c.base) * 32);
  w.block(bytesOf(c.nameTable), vramWrite | nameTableAt);
  w.block(c.colours, colourRamWrite);
  common::writeHeader(image, c.region);
  return image;
}

}  // namespace smsview
