// Little-endian words in memory (the VGM header's fields, commands'
// operands), and eight bytes at a time: loading them as one 64-bit word and
// finding bytes in it with plain integer operations, so that a run of
// commands is looked at in one step instead of byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

// The two or four bytes at data as a word, the first byte in the low byte.
inline std::uint32_t load_le16(const unsigned char* data) { return data[0] | data[1] << 8; }

inline std::uint32_t load_le32(const unsigned char* data) {
  return data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// The eight bytes at data as a word, the first byte in the low byte.
inline std::uint64_t load_le64(const unsigned char* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// Stores the low four bytes of word at data, the low byte first.
inline void store_le32(unsigned char* data, std::uint32_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  std::memcpy(data, &word, sizeof word);
}

// Stores the eight bytes of word at data, the low byte first.
inline void store_le64(char* data, std::uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(data, &word, sizeof word);
}

// Bit 7 of each byte of word set when that byte is not 0, all other bits
// clear. (Adding 0x7F to the low seven bits sets bit 7 unless they are all
// 0, and cannot carry into the next byte.)
inline std::uint64_t nonzero_bytes(std::uint64_t word) {
  constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7F;
  return (((word & low_bits) + low_bits) | word) & ~low_bits;
}

// Index of the lowest byte whose bit 7 is set in marks (as made by
// nonzero_bytes); 8 when there is none. With the marks moved to bit 0 of
// their bytes and bit 63 standing for "none", the lowest set bit is 8 per
// byte before the first marked one (63 for none), which (bit + 1) / 8 turns
// into the index without a branch.
inline unsigned first_marked_byte(std::uint64_t marks) {
  std::uint64_t bits = marks >> 7 | std::uint64_t{1} << 63;
  return (static_cast<unsigned>(__builtin_ctzll(bits)) + 1) / 8;
}

// value when condition, else 0, without a branch.
inline unsigned only_if(bool condition, unsigned value) { return value & (0u - condition); }
