// Retuning: a tune logged for a sound generator of another clock plays at
// another pitch on the console, since a tone's pitch is the clock divided
// by 32 times its period. Each tone period is scaled by the ratio of the
// clocks, so that its pitch is the tune's own.
//
// A period is 10 bits: the low 4 in a tone's latch byte, the high 6 in the
// data byte after it, and a write changes one part only. So the pass
// follows the codes as the chip takes them (which register the last latch
// named, each tone's period), and after each change writes the whole
// rescaled period: a latch and a data byte. A latch with its data byte
// directly after it is one change.
#include <cstdint>
#include <cstring>

#include "tunepress.hpp"

namespace {

bool is_data(unsigned char code) { return code < 0x40; }

// Register 0, 2 or 4 (a tone's period) of a latch byte's bits 6-4, else -1.
int tone_of(unsigned reg) { return reg == 0 || reg == 2 || reg == 4 ? static_cast<int>(reg / 2) : -1; }

unsigned rescaled(unsigned period, std::uint32_t from, std::uint32_t to) {
  std::uint64_t scaled = (2ULL * period * to + from) / (2ULL * from);  // rounded
  if (scaled < 1) return 1;
  if (scaled > 1023) return 1023;
  return static_cast<unsigned>(scaled);
}

}  // namespace

void retune_codes(sn7_stream& sn7, std::size_t& loop_codes, std::uint32_t from_clock, std::uint32_t to_clock) {
  const std::size_t length = sn7.codes_length;
  sized_buffer out;
  grow_buffer(out, 0, 2 * length + 1);  // each write becomes two at most
  const unsigned char* in = sn7.codes.data.get();
  unsigned char* put = out.data.get();
  unsigned period[3] = {0, 0, 0};
  int latched = -1;  // the register the chip's latch names
  std::size_t new_loop = loop_codes;
  for (std::size_t i = 0; i < length; ++i) {
    if (i == loop_codes) new_loop = static_cast<std::size_t>(put - out.data.get());
    unsigned char code = in[i];
    if (is_sn7_wait(code)) {
      *put++ = code;
      continue;
    }
    if (code & 0x80) latched = (code >> 4) & 7;
    int tone = latched < 0 ? -1 : tone_of(static_cast<unsigned>(latched));
    if (tone < 0) {
      *put++ = code;
      continue;
    }
    unsigned& p = period[tone];
    if (code & 0x80) {
      p = (p & 0x3F0) | (code & 0x0F);
      if (i + 1 < length && i + 1 != loop_codes && is_data(in[i + 1])) p = (p & 0x0F) | (in[++i] & 0x3F) << 4;
    } else {
      p = (p & 0x0F) | (code & 0x3F) << 4;
    }
    unsigned scaled = rescaled(p, from_clock, to_clock);
    *put++ = static_cast<unsigned char>(0x80 | tone << 5 | (scaled & 0x0F));
    *put++ = static_cast<unsigned char>(scaled >> 4);
  }
  loop_codes = new_loop;
  sn7.codes_length = static_cast<std::size_t>(put - out.data.get());
  sn7.codes = std::move(out);
}
