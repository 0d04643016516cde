// The tests' own reading of the compressed sn7 form, written from the
// format's description in music/README.md and apart from the encoder: it
// plays the stream as the player does (references, their pending levels,
// the skip, the end and the loop) and gives back the plain stream that
// plays alike, or what is wrong with it.
#pragma once

#include <cstddef>
#include <string>

namespace sn7zcheck {

struct Expansion {
  std::string plain;    // loop word, codes, end code; empty when malformed
  std::string problem;  // "" when the stream is well formed
  size_t mostPending = 0;   // references pending at once, at most
  size_t references = 0;    // reference codes met on the first pass and the loop's
  size_t mostReadsInAFrame = 0;  // reference codes met between two waits (or a pass's start and a wait), at most
};

// A stream that starts with the mark 0x01 0x00 is expanded; any other is
// taken as a plain stream and given back as it is.
Expansion expand(const std::string& stream);

}  // namespace sn7zcheck
