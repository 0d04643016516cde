// Per plane, the shortest of the encodings the tile loader knows. Equal sizes
// are settled as the loader's usual compressor settles them: all 0x00, all
// 0xFF, raw (at 8 bytes), a whole copy, a common value when it covers at least
// as many rows as the best partial copy, else a partial copy; among copies the
// lower plane first, plain before inverted; among values the smaller one.
#include "psgcompr.hpp"

#include <array>
#include <stdexcept>

namespace {

using Plane = std::array<uint8_t, 8>;

constexpr size_t kTileBytes = 32;
constexpr unsigned kCodeZero = 0, kCodeOnes = 1, kCodeMethod = 2, kCodeRaw = 3;

// Rows (bit 7 = row 0) where `plane` equals `source` XOR `flip`.
uint8_t matchMask(const Plane& plane, const Plane& source, uint8_t flip) {
  uint8_t mask = 0;
  for (int row = 0; row < 8; ++row)
    if (plane[row] == static_cast<uint8_t>(source[row] ^ flip)) mask |= 0x80 >> row;
  return mask;
}

int bitCount(uint8_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// M (or V), the mask byte, then the rows the mask leaves out.
unsigned masked(uint8_t first, uint8_t second, uint8_t mask, const Plane& plane,
                std::vector<uint8_t>& out) {
  out.push_back(first);
  out.push_back(second);
  for (int row = 0; row < 8; ++row)
    if (!(mask & (0x80 >> row))) out.push_back(plane[row]);
  return kCodeMethod;
}

struct Partial {
  int rows = -1;
  uint8_t method = 0, mask = 0;
};

// The earlier plane (plain or inverted) that matches most rows.
Partial bestCopy(const Plane& plane, const Plane* planes, int p) {
  Partial best;
  for (int j = 0; j < p; ++j)
    for (uint8_t inverted = 0; inverted < 2; ++inverted) {
      const uint8_t mask = matchMask(plane, planes[j], inverted ? 0xFF : 0x00);
      if (bitCount(mask) > best.rows)
        best = {bitCount(mask), static_cast<uint8_t>(inverted * 0x10 + j), mask};
    }
  return best;
}

struct Common {
  int rows = 0;
  uint8_t value = 0, mask = 0;
};

// The most frequent byte value (the smaller one at a tie). It is used only when
// it covers 3 rows or more, so its mask never equals a method value (0x00-0x02,
// 0x10-0x12, 0x20-0x22, 0x40-0x42 have at most 2 bits set).
Common bestValue(const Plane& plane) {
  Common best;
  for (int row = 0; row < 8; ++row) {
    Common c{0, plane[row], 0};
    c.mask = matchMask(plane, Plane{c.value, c.value, c.value, c.value, c.value,
                                    c.value, c.value, c.value}, 0x00);
    c.rows = bitCount(c.mask);
    const bool better = c.rows > best.rows || (c.rows == best.rows && c.value < best.value);
    if (better) best = c;
  }
  return best;
}

// Appends plane p's bytes to `out`; returns its 2-bit code.
unsigned encodePlane(const Plane* planes, int p, std::vector<uint8_t>& out) {
  const Plane& plane = planes[p];
  if (plane == Plane{}) return kCodeZero;
  if (plane == Plane{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) return kCodeOnes;
  const Partial copy = bestCopy(plane, planes, p);
  const Common common = bestValue(plane);
  // A masked choice costs 2 + the rows it leaves out: shorter than raw only
  // when it covers 3 rows or more.
  if (copy.rows < 3 && common.rows < 3) {
    out.insert(out.end(), plane.begin(), plane.end());
    return kCodeRaw;
  }
  if (copy.rows == 8) {
    out.push_back(copy.method);
    return kCodeMethod;
  }
  if (common.rows >= copy.rows) return masked(common.mask, common.value, common.mask, plane, out);
  return masked(static_cast<uint8_t>(copy.method + 0x20 + (copy.method & 0x10)), copy.mask,
                copy.mask, plane, out);
}

void encodeTile(const uint8_t* tile, std::vector<uint8_t>& out) {
  Plane planes[4];
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < 8; ++row) planes[p][row] = tile[4 * row + p];
  const size_t codeAt = out.size();
  out.push_back(0);
  for (int p = 0; p < 4; ++p) {
    const unsigned code = encodePlane(planes, p, out);  // may move `out`
    out[codeAt] |= static_cast<uint8_t>(code << (6 - 2 * p));
  }
}

}  // namespace

std::vector<uint8_t> psgCompress(const std::vector<uint8_t>& tiles) {
  if (tiles.size() % kTileBytes != 0)
    throw std::invalid_argument("tile data is not a whole number of 32-byte tiles");
  const size_t count = tiles.size() / kTileBytes;
  if (count > 0xFFFF) throw std::invalid_argument("more than 65535 tiles");
  std::vector<uint8_t> out;
  if (count == 0) return out;
  out.reserve(2 + count * 33);
  out.push_back(static_cast<uint8_t>(count & 0xFF));
  out.push_back(static_cast<uint8_t>(count >> 8));
  for (size_t t = 0; t < count; ++t) encodeTile(&tiles[t * kTileBytes], out);
  return out;
}
