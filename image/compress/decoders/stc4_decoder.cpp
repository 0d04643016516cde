/*
 * Unpacks a tile stream one group at a time, the control byte's range choosing a repeat, a diff or
 * the STC0 group decoder. A diff or an STC0 group appends four bytes, which then become the
 * buffer; a repeat only reads it. With an unknown starting buffer, a read of it before such a
 * write throws.
 */
#include "stc4_decoder.hpp"

#include "stc0_decoder.hpp"

namespace smsdecode {
namespace {

void needBuffer(const std::optional<Stc4Buffer>& buffer, size_t at) {
  if (!buffer) {
    throw LoadError(at, "reads the buffer before any group wrote it: depends on the loader's earlier state");
  }
}

// 0x01-0x1F: the buffer C times.
void repeat(uint8_t control, const Stc4Buffer& buffer, std::vector<uint8_t>& out) {
  for (int n = 0; n < control; ++n) out.insert(out.end(), buffer.begin(), buffer.end());
}

// 0x20-0x3F = 001 I R1 R2 R3 R4: a raw byte where Rk = 1, else the buffer's
// byte, inverted when I = 1. Returns the offset after it.
size_t diff(const std::vector<uint8_t>& stream, size_t at, const std::optional<Stc4Buffer>& buffer,
            std::vector<uint8_t>& out) {
  const uint8_t control = stream[at];
  // Control 0x35 has I = 1 and R = 0101: buffer bytes 0 and 2 go out inverted, 1 and 3 come raw.
  const uint8_t invert = (control & 0x10) ? 0xFF : 0x00;
  size_t next = at + 1;
  for (int k = 0; k < 4; ++k) {
    if (control & (0x08 >> k)) {
      if (next >= stream.size()) throw LoadError(stream.size(), "cut short inside a diff's raw bytes");
      out.push_back(stream[next++]);
    } else {
      // Checked per kept byte, so 0x2F, four raw bytes, decodes even with an unknown buffer.
      needBuffer(buffer, at);
      out.push_back(uint8_t((*buffer)[k] ^ invert));
    }
  }
  return next;
}

}  // namespace

Stc4Load decodeStc4(const std::vector<uint8_t>& stream, std::optional<Stc4Buffer> before) {
  Stc4Load load{{}, before};
  size_t at = 0;
  while (true) {
    if (at >= stream.size()) throw LoadError(stream.size(), "cut short: no end byte");
    const uint8_t control = stream[at];
    if (control == 0x00) break;
    if (control < 0x20) {
      needBuffer(load.buffer, at);
      repeat(control, *load.buffer, load.bytes);
      ++at;
      continue;  // the buffer stays as it is
    }
    at = control < 0x40 ? diff(stream, at, load.buffer, load.bytes)
                        : decodeStc0Group(stream, at, load.bytes);
    Stc4Buffer written;
    // Both calls append exactly four bytes, so the subtraction cannot wrap.
    for (int k = 0; k < 4; ++k) written[k] = load.bytes[load.bytes.size() - 4 + k];
    load.buffer = written;
  }
  if (at + 1 != stream.size()) throw LoadError(at + 1, "bytes after the end byte");
  return load;
}

}  // namespace smsdecode
