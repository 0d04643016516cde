// The compressed form (sn7z) checked as the player will play it, so that it
// can neither run off the stream, nest more references than the player
// holds, nor hang the console in a frame that never ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The frames a compressed stream plays before its end code (the closing
// silence's frame included when it does not loop); throws Failure naming
// `path` when the stream is malformed.
uint64_t checkSn7z(const std::vector<uint8_t>& bytes, const std::string& path);

// Whether the bytes start with the compressed form's mark 0x01 0x00.
bool isSn7z(const std::vector<uint8_t>& bytes);
