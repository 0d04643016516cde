// 16-bit PCM WAV files as MAME records them, and cutting a stretch out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Wav {
  unsigned channels = 0;
  unsigned rate = 0;            // samples a second
  std::vector<uint8_t> frames;  // interleaved 16-bit little-endian samples
  size_t frameBytes() const { return channels * 2; }
  size_t frameCount() const { return frameBytes() ? frames.size() / frameBytes() : 0; }
};

// Throws Failure naming `path` when it is not such a file.
Wav parseWav(const std::vector<uint8_t>& bytes, const std::string& path);

// `count` sample frames from `first` on; throws Failure when the recording
// is shorter.
Wav cutWav(const Wav& wav, size_t first, size_t count);

std::vector<uint8_t> wavBytes(const Wav& wav);
