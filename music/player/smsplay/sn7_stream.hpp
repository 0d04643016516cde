// An sn7 stream read from a file and checked so that the player can neither
// run off its end nor hang the console in a loop without a wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input_file.hpp"

struct Sn7Stream {
  std::vector<uint8_t> bytes;  // plain, or the compressed form (sn7z), told by its mark
  // Frames the tune plays before the end code: the intro and one pass of
  // the loop; or, with no loop, the whole tune and the frame of its
  // closing silence.
  uint64_t frames = 0;
};

// Reads the opened input and checks it, in either form; throws Failure
// naming it when it cannot be read or is malformed.
Sn7Stream readSn7(common::Input& input);
