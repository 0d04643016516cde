/*
 * Packs tile data by groups or by pixels. greedyStc0 and greedyStc4 code four bytes at a time
 * through greedyGroup, which remembers nothing between groups, and end the stream with 0x00;
 * greedyStc4 first compares a group with the one before. plain1bpp and plain2bpp rebuild each
 * pixel from its four planes and write its bits row by row. Bytes after the last whole group or
 * tile are ignored.
 */
#include "greedy_tiles.hpp"

#include <algorithm>

namespace testfmt {
namespace {

void greedyGroup(const uint8_t* group, std::vector<uint8_t>& out) {
  const size_t controlAt = out.size();
  out.push_back(0);
  // Code 0 needs an earlier raw byte, so it can't come first in a group. The control byte is
  // therefore at least 0x40, apart from the end byte 0x00, the repeat counts up to 31 and 0x30.
  bool raw = false;
  uint8_t last = 0, control = 0;
  for (int k = 0; k < 4; ++k) {
    const uint8_t b = group[k];
    unsigned code;
    if (b == 0x00) code = 2;
    else if (b == 0xFF) code = 3;
    else if (raw && b == last) code = 0;
    else code = 1, raw = true, last = b, out.push_back(b);
    // 00 12 12 ff has codes 2, 1, 0, 3: control 0x93, then the single raw byte 0x12.
    control |= uint8_t(code << (6 - 2 * k));
  }
  out[controlAt] = control;
}

bool equalGroups(const uint8_t* a, const uint8_t* b, uint8_t flip) {
  for (int k = 0; k < 4; ++k)
    if (a[k] != uint8_t(b[k] ^ flip)) return false;
  return true;
}

uint8_t pixelOf(const std::vector<uint8_t>& tiles, size_t tile, int x, int y) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) v |= uint8_t(((tiles[32 * tile + 4 * y + p] >> (7 - x)) & 1) << p);
  return v;
}

}  // namespace

std::vector<uint8_t> greedyStc0(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at + 4 <= data.size(); at += 4) greedyGroup(&data[at], out);
  out.push_back(0x00);
  return out;
}

std::vector<uint8_t> greedyStc4(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at + 4 <= data.size();) {
    const uint8_t* group = &data[at];
    if (at > 0 && equalGroups(group, group - 4, 0x00)) {
      size_t n = 1;
      while (n < 31 && at + 4 * (n + 1) <= data.size() && equalGroups(group + 4 * n, group - 4, 0x00)) ++n;
      out.push_back(uint8_t(n));
      // The group before is again an equal one, so a longer run simply goes on: 40 repeats become
      // 31 and 9.
      at += 4 * n;
      continue;
    }
    if (at > 0 && equalGroups(group, group - 4, 0xFF)) out.push_back(0x30);
    else greedyGroup(group, out);
    at += 4;
  }
  out.push_back(0x00);
  return out;
}

std::vector<uint8_t> plain1bpp(const std::vector<uint8_t>& tiles, uint8_t high) {
  std::vector<uint8_t> out;
  for (size_t t = 0; t < tiles.size() / 32; ++t)
    for (int y = 0; y < 8; ++y) {
      uint8_t row = 0;
      for (int x = 0; x < 8; ++x) row = uint8_t(row << 1 | (pixelOf(tiles, t, x, y) == high));
      out.push_back(row);
    }
  return out;
}

std::vector<uint8_t> plain2bpp(const std::vector<uint8_t>& tiles) {
  std::vector<uint8_t> out;
  for (size_t t = 0; t < tiles.size() / 32; ++t)
    for (int y = 0; y < 8; ++y) {
      uint8_t low = 0, high = 0;
      for (int x = 0; x < 8; ++x) {
        const uint8_t v = pixelOf(tiles, t, x, y);
        low = uint8_t(low << 1 | (v & 1));
        high = uint8_t(high << 1 | ((v >> 1) & 1));
      }
      // Pixels 1, 2 and six 0s give 0x80, 0x40.
      out.insert(out.end(), {low, high});
    }
  return out;
}

}  // namespace testfmt
