// What the player's time costs, as the encoder counts it: the T-states of
// sn7_frame's paths, from the listing of music/player/sn7play.s (as
// music/bench/sn7play-cycles.py prints them), for music read where it lies.
// The encoder trades bytes against them, keeps every frame within a limit,
// and keeps the whole tune within a ratio of the plain stream's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sn7z {

namespace cost {
// The plain stream, music alone, read where it lies (no channel held by an
// effect, nothing attenuated).
constexpr unsigned frame_reading = 418;  // a frame that reads, with the wait that ends it
constexpr unsigned frame_waiting = 159;  // a frame inside a wait
constexpr unsigned write_data = 74;      // a write 0x00-0x3F
// A latch byte 0x80-0xFF, by its high 4 bits (the player sorts it into its
// copy of the registers).
constexpr unsigned short write_latch[8] = {118, 117, 123, 122, 123, 122, 122, 127};
constexpr unsigned end_loop = 237;       // the end code, on to the loop
constexpr unsigned end_stop = 1178;      // the end code that silences, for the wait it replaces
// The compressed stream, over what the same codes cost in the plain one.
constexpr unsigned frame_extra = 69;     // a frame that reads: the form's test and the count of its wait
constexpr unsigned pop_outer = 152;      // the frame after the last wait of the outer pending reference
constexpr unsigned pop_inner = 149;      // the same for the inner one
constexpr unsigned read_near_one = 184;  // reading a reference, by form
constexpr unsigned read_near_two = 210;
constexpr unsigned read_far = 238;
constexpr unsigned read_counted = 265;
constexpr unsigned push_outer = 169;     // a reference met at the top level
constexpr unsigned push_inner = 220;     // one met inside another, ending before it
constexpr unsigned to_the_end = 141;     // one that runs to the end of the one it is met in
constexpr unsigned skip = 267;

// T-states of reading a reference of `size` bytes and `waits` waits.
unsigned read(unsigned size, unsigned waits);
// A reference met at the top level, with all it plays but the references
// met inside it: reading it, noting where the top level goes on, and going
// on there after its last wait.
inline unsigned outer(unsigned size, unsigned waits) { return read(size, waits) + push_outer + pop_outer; }
inline unsigned inner(unsigned size, unsigned waits) { return read(size, waits) + push_inner + pop_inner; }
inline unsigned tail(unsigned size, unsigned waits) { return read(size, waits) + to_the_end; }
}  // namespace cost

// What a stream costs the player on its first pass and, when it loops, on
// the loop's first pass: in all, and the frames above a limit.
struct frame_cost {
  std::uint32_t cycles = 0;
  std::uint32_t plain = 0;       // what the same frame takes in the plain stream
  std::uint32_t first_code = 0;  // the plain codes of the frame: [first_code, last_code]
  std::uint32_t last_code = 0;
};

struct playing_cost {
  std::uint64_t total = 0;  // over every frame, waiting ones included
  std::uint64_t frame_count = 0;
  std::uint32_t worst = 0;
  std::uint32_t plain_worst = 0;  // the worst frame of the same codes in the plain stream
  std::vector<frame_cost> slow;   // the frames above the limit asked for
};

// The plain stream's (codes: between its loop word and end code; loop: a
// code index, or no loop).
playing_cost plain_cost(const unsigned char* codes, std::size_t count, std::uint32_t loop);

// The compressed stream's, `loop` the plain code index its loop plays
// from; false when it does not play (the encoder's own check of what it
// made).
bool compressed_cost(const std::vector<unsigned char>& stream, std::uint32_t loop, std::uint32_t limit,
                     playing_cost& out);

}  // namespace sn7z
