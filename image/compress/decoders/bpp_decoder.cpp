#include "bpp_decoder.hpp"

namespace smsdecode {
namespace {

constexpr size_t kMostBytes = 0xFFFF;  // the loaders' size argument is 16 bits

void checkSize(size_t size, size_t tileBytes) {
  if (size > kMostBytes) throw LoadError(kMostBytes, "more bytes than the loader's 16-bit size holds");
  if (size % tileBytes != 0) {
    throw LoadError(size - size % tileBytes, "not a whole number of " + std::to_string(tileBytes) + "-byte tiles");
  }
}

// Plane p of a row whose source byte is s: each 1 bit takes bit p of
// color1, each 0 bit that of color0 (so s where only color1 has it, s
// inverted where only color0 has it, 0xFF where both have it, 0x00 where
// neither does). Written with masks: g++ 12.2 at -O2 miscompiles the same
// choice written as "in0 == in1 ? ... : in1 ? s : ~s" (it returns 0xFF).
uint8_t planeByte(uint8_t s, unsigned color0, unsigned color1, int p) {
  const uint8_t one = (color1 >> p & 1) ? 0xFF : 0x00, zero = (color0 >> p & 1) ? 0xFF : 0x00;
  return uint8_t((s & one) | (~s & zero));
}

}  // namespace

std::vector<uint8_t> decode1bpp(const std::vector<uint8_t>& file, uint8_t color0, uint8_t color1) {
  if (file.empty()) throw LoadError(0, "size 0: the loader would write 65536 rows");
  checkSize(file.size(), 8);
  std::vector<uint8_t> tiles;
  tiles.reserve(4 * file.size());
  for (const uint8_t s : file)
    for (int p = 0; p < 4; ++p) tiles.push_back(planeByte(s, color0 & 15u, color1 & 15u, p));
  return tiles;
}

std::vector<uint8_t> decode2bpp(const std::vector<uint8_t>& file) {
  if (file.empty()) throw LoadError(0, "size 0: the loader would run on through 32768 rows");
  if (file.size() % 2 != 0) {
    throw LoadError(file.size() - 1, "odd size: the loader would run on through 32768 rows");
  }
  checkSize(file.size(), 16);
  std::vector<uint8_t> tiles;
  tiles.reserve(2 * file.size());
  for (size_t k = 0; k < file.size(); k += 2) tiles.insert(tiles.end(), {file[k], file[k + 1], 0x00, 0x00});
  return tiles;
}

}  // namespace smsdecode
