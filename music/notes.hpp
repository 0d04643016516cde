// The two diagnostics printed while walking the command stream, written
// straight into the console buffer (see note_room in tunepress.hpp):
//   "k/position "     a frame-wait code, k the frame waits after the first,
//                     position the first one's offset in the command stream
//   "[IGNORE 0xNN],"  a command that makes no code and is skipped
// A long tune has millions of the first kind, so they are made by hand,
// without stdio; each may store a few bytes past its end, always within
// longest_note bytes of its start.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "byte_words.hpp"

// Room a note may touch: the longest is "15/2147483647 ".
constexpr std::size_t longest_note = 16;

// Writes the decimal digits of value one at a time; returns the end.
// (console.cpp)
char* put_long_decimal(char* text, std::uint32_t value);

// Positions below 10^8 are written from a digit word: their eight decimal
// digits as byte values 0 to 9, the last digit in the low byte. Frame notes
// come in order, mostly a few bytes apart, so the walk keeps the last
// position noted with its digit word, and makes the next one by adding the
// distance in decimal.
namespace position_digits {

constexpr std::uint32_t limit = 100000000;  // 10^8
constexpr std::uint32_t short_step_limit = 256;

// The digit word of a value below 10^8, made in parallel: the two halves of
// four digits in 32-bit lanes, each split in two pairs of digits in 16-bit
// lanes, each split in two digits in bytes. A lane is divided by multiplying
// with a rounded-up fraction and shifting: for the values a lane holds the
// quotient is exact (x * 10486 >> 20 is x / 100 for x below 10^4, x * 103
// >> 10 is x / 10 for x below 100), and no product reaches the next lane.
constexpr std::uint64_t of(std::uint32_t value) {
  std::uint64_t lanes = value % 10000 | static_cast<std::uint64_t>(value / 10000) << 32;
  std::uint64_t hundreds = (lanes * 10486 >> 20) & 0x0000007F0000007F;
  lanes = (lanes - hundreds * 100) | hundreds << 16;
  std::uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000F;
  return (lanes - tens * 10) | tens << 8;
}

// The digit words of 0 to short_step_limit - 1.
constexpr std::array<std::uint64_t, short_step_limit> make_short_steps() {
  std::array<std::uint64_t, short_step_limit> words{};
  for (std::uint32_t step = 0; step < short_step_limit; ++step) words[step] = of(step);
  return words;
}

inline constexpr std::array<std::uint64_t, short_step_limit> short_steps = make_short_steps();

// The sum of two digit words whose sum stays below 10^8. Adding 0xF6
// (256 - 10) to every byte makes a byte whose digits reach 10 carry into the
// next byte by itself, leaving the right digit; a byte that did not carry
// holds its digit + 0xF6, told by its bit 7, and gets 0xF6 taken back.
constexpr std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b + 0xF6F6F6F6F6F6F6F6;
  std::uint64_t not_carried = (sum >> 7) & 0x0101010101010101;
  return sum - not_carried * 0xF6;
}

// The digit word of position (below 10^8), from that of an earlier one.
inline std::uint64_t advance(std::uint64_t digits, std::uint32_t from, std::uint32_t position) {
  std::uint32_t step = position - from;
  return step < short_step_limit ? add(digits, short_steps[step]) : of(position);
}

// Writes the digits of a digit word without its leading zeros (the high
// bytes that are 0; the last digit always stays); returns the end. Stores
// eight bytes.
inline char* put(char* text, std::uint64_t digits) {
  int leading_zeros = __builtin_clzll(digits | 1) / 8;
  std::uint64_t chars = __builtin_bswap64(digits + 0x3030303030303030);  // first digit low
  store_le64(text, chars >> (8 * leading_zeros));
  return text + 8 - leading_zeros;
}

}  // namespace position_digits

// "0/" to "15/", padded to four bytes.
inline constexpr char frame_prefixes[16][4] = {"0/", "1/", "2/", "3/", "4/", "5/", "6/", "7/",
                                               "8/", "9/", "10/", "11/", "12/", "13/", "14/", "15/"};

// "k/position ", frames (k) from 0 to 15; returns the end. noted_position
// and noted_digits are the last position noted below 10^8 and its digit
// word, brought up to date.
inline char* put_frame_note(char* text, unsigned frames, std::uint32_t position,
                            std::uint32_t& noted_position, std::uint64_t& noted_digits) {
  std::memcpy(text, frame_prefixes[frames], 4);
  text += 2 + (frames >= 10);
  if (position < position_digits::limit) {
    noted_digits = position_digits::advance(noted_digits, noted_position, position);
    noted_position = position;
    text = position_digits::put(text, noted_digits);
  } else {
    text = put_long_decimal(text, position);
  }
  *text = ' ';
  return text + 1;
}

// "[IGNORE 0xNN]," for the command byte; returns the end.
inline char* put_ignored_note(char* text, unsigned command) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::memcpy(text, "[IGNORE 0x", 10);
  text[10] = hex_digits[(command >> 4) & 0xF];
  text[11] = hex_digits[command & 0xF];
  text[12] = ']';
  text[13] = ',';
  return text + 14;
}
