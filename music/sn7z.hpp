// sn7z: the compressed form of the sn7 stream, and its encoder.
//
// A compressed stream starts with the mark 0x01 0x00 (the loop word 1, which
// no plain stream has, since it would point into itself), then a loop word
// of its own, then codes. Writes, waits 0x40-0x4F and the end code 0x60 are
// those of the plain stream; the codes 0x50-0x5F and 0x61-0x7F are
// references back to earlier codes of the same stream (played until a given
// number of waits has passed, then on after the reference) and a skip.
// music/README.md states the format whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sn7z {

constexpr unsigned char mark[2] = {0x01, 0x00};
constexpr std::size_t header_size = 4;  // mark, loop word

// References pending at once, the player's nesting stack: a reference met
// while another one plays is pending too unless it runs to the end of it.
constexpr unsigned most_pending = 2;

// The codes of the compressed form other than writes, waits and the end.
// Distances count back from the byte after the reference's last byte.
constexpr unsigned char near_two = 0x50;   // 0x50 + h, d: 2 waits, distance h * 256 + d
constexpr unsigned char near_one = 0x70;   // 0x70 + h, d: 1 wait, distance h * 256 + d
constexpr unsigned char far_base = 0x60;   // 0x60 + w (w = 1-13), lo, hi: w waits
constexpr unsigned far_most_waits = 13;
constexpr unsigned char counted = 0x6E;    // 0x6E, w (1-255), lo, hi
constexpr unsigned char skip = 0x6F;       // 0x6F, n: goes on n bytes further
constexpr unsigned near_most_distance = 0x0FFF;
constexpr unsigned most_distance = 0xFFFF;
constexpr unsigned most_waits = 255;

// A reference's length in bytes, told by its code.
constexpr unsigned reference_size(unsigned char c) { return c >= near_one || c < far_base ? 2 : c == counted ? 4 : 3; }

// What a reference's bytes say (`p` at its code, reference_size bytes
// there): the waits it plays and how far back it points.
struct reference_fields {
  unsigned waits, distance;
};
inline reference_fields read_reference(const unsigned char* p) {
  const unsigned char c = p[0];
  const unsigned size = reference_size(c);
  const unsigned waits = c >= near_one ? 1 : c < far_base ? 2 : c == counted ? p[1] : c - far_base;
  const unsigned distance = size == 2 ? (c & 0x0F) << 8 | p[1] : p[size - 2] | p[size - 1] << 8;
  return {waits, distance};
}

constexpr unsigned char end_code = 0x60;
constexpr bool is_write(unsigned char code) { return code < 0x40 || code >= 0x80; }
constexpr bool is_wait(unsigned char code) { return code >= 0x40 && code <= 0x4F; }

// What the encoder could not do.
enum class problem {
  none,
  not_sn7,        // a loop word that points nowhere, or more codes than a stream can hold
  code_unknown,   // a code 0x50-0x5F or 0x61-0x7F, or an end code before the last byte
  loop_too_far,   // the loop's place in the compressed stream does not fit its loop word
  out_of_memory,
};

struct result {
  std::vector<unsigned char> bytes;  // the stream to write: compressed, or the plain one
                                     // when compressing would not make it smaller
  problem failure = problem::none;
};

// A plain sn7 stream in its pieces: the value of its loop word, and its
// codes between the loop word and the end code.
struct plain_stream {
  unsigned loop_word = 0;
  const unsigned char* codes = nullptr;
  std::size_t count = 0;
};

// The compressed form of a plain sn7 stream, given in its pieces.
result compress(const plain_stream& plain);

}  // namespace sn7z
