// The encoder's layout: the parse's items as the bytes of the compressed
// stream, each reference in the smallest form its distance allows, and the
// loop's entry when the loop starts inside what a reference covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sn7z_parse.hpp"

namespace sn7z {

constexpr std::uint32_t no_loop = 0xFFFFFFFF;

struct laid_out {
  std::vector<unsigned char> bytes;  // the whole stream, header included
  bool loop_fits = true;             // false: the loop word cannot hold the loop's offset
  bool entry_fits = true;            // false: the loop's entry cannot reach what it must
};

// The stream of `items` over the codes they cover (from code 0 on),
// looping to code `loop` (an index into codes, or no_loop).
laid_out lay_out(const unsigned char* codes, const std::vector<item>& items, std::uint32_t loop);

}  // namespace sn7z
