// 16-bit PCM WAV files as MAME records them, and cutting a stretch out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the samples of a WAV file held in memory are.
struct WavLayout {
  unsigned channels = 0;
  unsigned rate = 0;     // sample frames a second
  size_t dataAt = 0;     // offset of the first sample
  size_t frames = 0;     // sample frames in the file
  size_t frameBytes() const { return channels * 2; }
};

// Throws Failure naming `path` when `bytes` is not such a file.
WavLayout parseWav(const std::vector<uint8_t>& bytes, const std::string& path);

// A WAV file of `count` sample frames from `first` on; throws Failure when
// the recording is shorter.
std::vector<uint8_t> cutWav(const std::vector<uint8_t>& bytes, const WavLayout& wav, size_t first,
                            size_t count);
