#include "bitmap.hpp"

namespace sampleArt {
namespace {

void putLe(std::string& s, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 8-bit channel whose top two bits are `level`, with noise below them.
std::uint8_t channel(int level, std::uint32_t& state) {
  return static_cast<std::uint8_t>(level * 64 + nextRandom(state) % 64);
}

}  // namespace

std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 16;
}

Rgb noisyColour(int code, std::uint32_t& state) {
  return {channel(code & 3, state), channel((code >> 2) & 3, state),
          channel((code >> 4) & 3, state)};
}

std::string bitmapFile(int width, int height, const std::vector<std::uint8_t>& indices,
                       const std::vector<Rgb>& colourTable) {
  const std::uint32_t pixelOffset = 14 + 40 + 1024;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(width * height);
  std::string s = "BM";
  putLe(s, pixelOffset + pixelBytes, 4);
  putLe(s, 0, 4);                  // reserved
  putLe(s, pixelOffset, 4);
  putLe(s, 40, 4);                 // information header size
  putLe(s, static_cast<std::uint32_t>(width), 4);
  putLe(s, static_cast<std::uint32_t>(height), 4);  // positive: bottom row first
  putLe(s, 1, 2);                  // planes
  putLe(s, 8, 2);                  // bits per pixel
  putLe(s, 0, 4);                  // no compression
  putLe(s, pixelBytes, 4);
  putLe(s, 2835, 4);
  putLe(s, 2835, 4);
  putLe(s, 256, 4);                // colours used
  putLe(s, 0, 4);
  for (const Rgb& c : colourTable) {
    s.push_back(static_cast<char>(c.blue));
    s.push_back(static_cast<char>(c.green));
    s.push_back(static_cast<char>(c.red));
    s.push_back('\0');
  }
  // Rows are a multiple of 4 bytes long; the sample widths all are.
  for (int y = height - 1; y >= 0; --y) {
    s.append(reinterpret_cast<const char*>(&indices[static_cast<size_t>(y) * width]),
             static_cast<size_t>(width));
  }
  return s;
}

}  // namespace sampleArt
