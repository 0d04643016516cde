/*
 * Finds the samples in a WAV file held in memory and copies a stretch of them out behind a new
 * header. parseWav walks the chunks and fills a WavLayout; cutWav relies on that layout, so it
 * must come from the same bytes. Stretches are counted in sample frames and turned into bytes by
 * frameBytes().
 */
#include "wav.hpp"

#include <algorithm>
#include <cstring>

#include "failure.hpp"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
unsigned le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Little-endian fields written into a header at `at`.
void set32(uint8_t* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void set16(uint8_t* b, size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}

bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return at + 4 <= b.size() && std::memcmp(&b[at], tag, 4) == 0;
}

void readFormat(const std::vector<uint8_t>& b, size_t at, size_t size, WavLayout& wav, const std::string& path) {
  // The size is tested first: with 16 bytes present, the last field read, at offset 14, lies
  // inside the chunk.
  if (size < 16 || le16(b, at) != 1 || le16(b, at + 14) != 16)
    throw Failure("the recording is not 16-bit PCM: " + path);
  wav.channels = le16(b, at + 2);
  wav.rate = le32(b, at + 4);
}

}  // namespace

WavLayout parseWav(const std::vector<uint8_t>& b, const std::string& path) {
  if (!tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) throw Failure("the recording is not a WAV file: " + path);
  WavLayout wav;
  size_t dataBytes = 0;
  bool haveData = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    size_t body = at + 8;
    // Clipped to what the file holds, so a chunk that claims more ends at the file's last byte.
    size_t size = std::min<size_t>(le32(b, at + 4), b.size() - body);
    if (tagAt(b, at, "fmt ")) readFormat(b, body, size, wav, path);
    if (tagAt(b, at, "data")) {
      wav.dataAt = body;
      dataBytes = size;
      haveData = true;
    }
    // Chunk bodies are padded to an even length: one of 5 bytes moves on by 8 + 6 = 14.
    at = body + size + (size & 1);
  }
  // Without a format chunk, channels is still 0 and the file is refused here, before the division
  // by frameBytes().
  if (!haveData || wav.channels == 0 || wav.rate == 0) throw Failure("the recording is not a WAV file: " + path);
  wav.frames = dataBytes / wav.frameBytes();
  return wav;
}

std::vector<uint8_t> cutWav(const std::vector<uint8_t>& bytes, const WavLayout& wav, size_t first,
                            size_t count) {
  if (first + count > wav.frames) throw Failure("the emulator recorded less sound than asked for");
  size_t size = count * wav.frameBytes();
  uint8_t h[44];
  std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36.
  set32(h, 4, static_cast<uint32_t>(36 + size));
  set32(h, 16, 16);
  set16(h, 20, 1);  // PCM
  set16(h, 22, wav.channels);
  set32(h, 24, wav.rate);
  set32(h, 28, static_cast<uint32_t>(wav.rate * wav.frameBytes()));
  set16(h, 32, static_cast<unsigned>(wav.frameBytes()));
  set16(h, 34, 16);
  std::memcpy(h + 36, "data", 4);
  set32(h, 40, static_cast<uint32_t>(size));
  std::vector<uint8_t> out(sizeof h + size);
  std::memcpy(out.data(), h, sizeof h);
  auto from = bytes.begin() + static_cast<std::ptrdiff_t>(wav.dataAt + first * wav.frameBytes());
  std::copy(from, from + static_cast<std::ptrdiff_t>(size), out.begin() + sizeof h);
  return out;
}
