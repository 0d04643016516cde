/*
 * Expands a little-endian 16-bit tile count and the tiles after it into 32-byte planar tiles. Each
 * tile opens with a byte of four 2-bit codes, and decodePsg hands each code to PlaneReader::plane,
 * which fills one 8-byte plane. Stream reads go through next(), so the shared position moves in
 * stream order and a short stream throws. Planes must be decoded from 0 to 3, as a copy looks back
 * at earlier ones.
 */
#include "psg_decoder.hpp"

namespace smsdecode {

uint8_t PlaneReader::next() {
  if (at >= stream.size()) throw LoadError(stream.size(), "stream cut short");
  return stream[at++];
}

namespace {

// Rows whose mask bit (bit 7 = row 0) is 1 come from `from`, the others from
// the stream in row order.
void fillMasked(PlaneReader& in, uint8_t mask, const uint8_t from[8], uint8_t out[8]) {
  for (int row = 0; row < 8; ++row) out[row] = (mask & (0x80 >> row)) ? from[row] : in.next();
}

void copyFrom(int source, int p, uint8_t planes[4][8], uint8_t flip, uint8_t copied[8],
              size_t methodAt) {
  if (source >= p) throw LoadError(methodAt, "copy from a plane not yet written in this tile");
  for (int row = 0; row < 8; ++row) copied[row] = planes[source][row] ^ flip;
}

}  // namespace

void PlaneReader::plane(unsigned code, int p, uint8_t planes[4][8]) {
  uint8_t* out = planes[p];
  if (code == 0 || code == 1) {
    for (int row = 0; row < 8; ++row) out[row] = code ? 0xFF : 0x00;
    return;
  }
  if (code == 3) {
    for (int row = 0; row < 8; ++row) out[row] = next();
    return;
  }
  const uint8_t m = next();
  const int source = m & 3;
  const uint8_t kind = m & 0xFC;
  // M is 0x13 (source 3) or 0x84 (no such kind): not a copy, so M itself is the row mask.
  const bool copyMethod = source != 3 && (kind == 0x00 || kind == 0x10 || kind == 0x20 || kind == 0x40);
  if (!copyMethod) {  // common value: M is the mask, then the value
    const uint8_t value = next();
    const uint8_t common[8] = {value, value, value, value, value, value, value, value};
    fillMasked(*this, m, common, out);
    return;
  }
  uint8_t copied[8];
  // Only M has been read so far, so at - 1 is its offset.
  copyFrom(source, p, planes, (kind == 0x10 || kind == 0x40) ? 0xFF : 0x00, copied, at - 1);
  if (kind == 0x00 || kind == 0x10) {
    for (int row = 0; row < 8; ++row) out[row] = copied[row];
    return;
  }
  // The argument next() takes the row mask before fillMasked reads any row byte.
  fillMasked(*this, next(), copied, out);
}

std::vector<uint8_t> decodePsg(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> tiles;
  if (stream.empty()) return tiles;
  PlaneReader in{stream, 0};
  const unsigned low = in.next();
  // low has its own statement because the operands of | have no fixed evaluation order.
  const unsigned count = low | in.next() << 8;
  if (count == 0) throw LoadError(0, "tile count 0 (the loader would decode 65536 tiles)");
  for (unsigned t = 0; t < count; ++t) {
    uint8_t planes[4][8];
    const uint8_t e = in.next();
    // The top bits belong to plane 0: 0x1B gives codes 0, 1, 2, 3.
    for (int p = 0; p < 4; ++p) in.plane((e >> (6 - 2 * p)) & 3, p, planes);
    for (int row = 0; row < 8; ++row)
      for (int p = 0; p < 4; ++p) tiles.push_back(planes[p][row]);
  }
  if (in.at != stream.size()) throw LoadError(in.at, "bytes after the last tile");
  return tiles;
}

}  // namespace smsdecode
