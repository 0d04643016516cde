// Runs of SN76489 writes (0x50 dd), eight at a time: the codes of the
// values in the 16 bytes at a write, and how many of those bytes, from the
// first, are writes. Latch bytes (bit 7 set) are kept as they are, data
// bytes lose bit 6.
//
// Two ways of doing the same: SSE2 (every x86-64 processor has it), and
// plain 64-bit words elsewhere. Building with TUNEPRESS_WORD_WRITES defined
// takes the second on x86-64 too, so that both can be tested there.
#pragma once

#include <cstdint>

#include "byte_words.hpp"

#if defined(__SSE2__) && !defined(TUNEPRESS_WORD_WRITES)
#include <emmintrin.h>

// Stores the codes of the values of the eight (command, value) pairs at
// pairs at out (eight bytes, whatever the count; those past the writes are
// overwritten by the next codes or lie past the stream). Returns the bytes
// the leading writes take, 2 each: 16 when all eight pairs are writes.
inline unsigned put_psg_writes(const unsigned char* pairs, unsigned char* out) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
  // Bit i set where byte i is 0x50; only the command bytes (even) count.
  auto writes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x50))));
  // The first even byte that is not 0x50, or 16 (bit 16) when there is none.
  unsigned others = (~writes & 0x5555) | 0x10000;
  // The values, moved to the low byte of each 16-bit lane; a latch byte is
  // negative as a signed byte.
  __m128i values = _mm_srli_epi16(bytes, 8);
  __m128i latches = _mm_cmpgt_epi8(_mm_setzero_si128(), values);
  __m128i codes = _mm_and_si128(values, _mm_or_si128(latches, _mm_set1_epi16(0x3F)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(codes, codes));
  return static_cast<unsigned>(__builtin_ctz(others));
}

#else

namespace word_writes {

// The (command, value) pairs, four to a word: the command bytes are the
// even bytes, the values the odd ones.
constexpr std::uint64_t pair_commands = 0x00FF00FF00FF00FF;

// The bytes taken by the writes (0x50) that start the four pairs of word:
// 0, 2, 4, 6 or 8. A pair's command lane (command XOR 0x50) is 0 for a
// write; adding 0xFF to it sets bit 8 unless it is 0, and cannot carry out
// of the 16-bit lane. With those bits moved to bit 0 of each lane and bit
// 63 standing for "all four are writes", the lowest set bit is 16 per
// leading write (63 for four), which (bit + 1) / 8 turns into bytes.
inline unsigned write_bytes(std::uint64_t word) {
  std::uint64_t lanes = (word & pair_commands) ^ 0x0050005000500050;
  std::uint64_t others = ((lanes + pair_commands) >> 8) & 0x0001000100010001;
  return (static_cast<unsigned>(__builtin_ctzll(others | std::uint64_t{1} << 63)) + 1) / 8;
}

// The codes of the four values of word, the first in the low byte.
inline std::uint32_t codes(std::uint64_t word) {
  std::uint64_t values = (word >> 8) & pair_commands;
  values &= ~((~values >> 1) & 0x0040004000400040);  // bit 6 gone where bit 7 is clear
  values = (values | values >> 8) & 0x0000FFFF0000FFFF;  // moved together
  return static_cast<std::uint32_t>(values | values >> 16);
}

}  // namespace word_writes

// As the SSE2 version above.
inline unsigned put_psg_writes(const unsigned char* pairs, unsigned char* out) {
  std::uint64_t first = load_le64(pairs);
  std::uint64_t second = load_le64(pairs + 8);
  store_le32(out, word_writes::codes(first));
  store_le32(out + 4, word_writes::codes(second));
  unsigned bytes = word_writes::write_bytes(first);
  return bytes + only_if(bytes == 8, word_writes::write_bytes(second));
}

#endif
