/*
 * Builds PNG pictures in memory with libpng and damages finished ones chunk by chunk. encode owns
 * the palette, text, sample and row buffers; writeStream drives libpng over them while appendBytes
 * gathers the output in a string. findChunk walks such a string from chunk to chunk, and
 * withoutChunk and withBadCrc use it to find their target before changing a copy.
 */
#include "png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace pngtest {
namespace {

void appendBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// Given no flush function, libpng falls back to its own stdio flush, which would treat the string
// behind the io pointer as a FILE.
void flushNothing(png_structp) {}

void setChunks(png_structp png, png_infop info, const Picture& picture,
               const png_color* colors, png_text* text) {
  png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth,
               picture.colorType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.plte.empty()) {
    png_set_PLTE(png, info, colors, static_cast<int>(picture.plte.size() / 3));
  }
  if (!picture.trns.empty()) {
    png_set_tRNS(png, info, picture.trns.data(),
                 static_cast<int>(picture.trns.size()), nullptr);
  }
  if (!picture.trnsKey.empty()) {
    png_color_16 key{};
    // The first value goes to both fields because libpng reads gray for grey pictures and red for
    // RGB ones.
    key.gray = picture.trnsKey[0];
    key.red = picture.trnsKey[0];
    if (picture.trnsKey.size() == 3) {
      key.green = picture.trnsKey[1];
      key.blue = picture.trnsKey[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (picture.withText) png_set_text(png, info, text, 1);
}

// libpng jumps back here on a fault; nothing in this frame needs destroying.
bool writeStream(png_structp png, png_infop info, const Picture& picture,
                 const png_color* colors, png_text* text, png_bytep* rows,
                 std::string* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  // Tests also need pictures whose indices run past the end of PLTE.
  png_set_check_for_invalid_index(png, 0);
  setChunks(png, info, picture, colors, text);
  png_write_info(png, info);
  // Samples come one to a byte, so libpng must pack them: at bit depth 4, two share a byte.
  if (picture.bitDepth < 8) png_set_packing(png);
  if (picture.rowsToWrite >= picture.height) {
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
  }
  for (uint32_t y = 0; y < picture.rowsToWrite; ++y) png_write_row(png, rows[y]);
  // Pushes out what the compressor still holds; otherwise rows already written could be missing
  // from the string. No png_write_end follows, so there is no IEND.
  png_write_flush(png);
  return true;
}

size_t channels(int colorType) {
  switch (colorType) {
    case rgbType: return 3;
    case greyAlphaType: return 2;
    case rgbaType: return 4;
    default: return 1;
  }
}

}  // namespace

std::string encode(const Picture& picture) {
  std::vector<png_color> colors;
  for (size_t i = 0; i + 2 < picture.plte.size(); i += 3) {
    colors.push_back({picture.plte[i], picture.plte[i + 1], picture.plte[i + 2]});
  }
  char key[] = "Comment";
  char words[] = "drawn for a test";
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = key;
  text.text = words;
  // Bytes per row in memory: 8 RGB pixels at bit depth 16 take 8 * 3 * 2 = 48. Depths below 8
  // still count a whole byte per sample.
  const size_t rowLength =
      picture.width * channels(picture.colorType) * (picture.bitDepth == 16 ? 2 : 1);
  const uint32_t rowCount = std::min(picture.height, picture.rowsToWrite);
  std::vector<uint8_t> samples = picture.samples;
  // Pads short input with zeros and never trims, so the row pointers below stay inside the buffer.
  samples.resize(std::max(samples.size(), rowLength * rowCount));
  std::vector<png_bytep> rows(rowCount);
  for (uint32_t y = 0; y < rowCount; ++y) rows[y] = samples.data() + y * rowLength;

  std::string out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool written =
      writeStream(png, info, picture, colors.data(), &text, rows.data(), &out);
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(written) << "libpng refused to write the test picture";
  return out;
}

// Length field of the chunk at `at` (big-endian, data bytes only).
static size_t chunkLength(const std::string& png, size_t at) {
  size_t length = 0;
  for (size_t i = 0; i < 4; ++i) length = length << 8 | uint8_t(png[at + i]);
  return length;
}

size_t findChunk(const std::string& png, const char* type) {
  size_t at = 8;
  while (at + 8 <= png.size()) {
    if (png.compare(at + 4, 4, type) == 0) return at;
    // Steps over length, type and CRC (4 bytes each) plus the data: IHDR at 8 with 13 data bytes
    // leads to 8 + 12 + 13 = 33.
    at += 12 + chunkLength(png, at);
  }
  return std::string::npos;
}

std::string withoutChunk(const std::string& png, const char* type) {
  const size_t at = findChunk(png, type);
  EXPECT_NE(at, std::string::npos) << type;
  if (at == std::string::npos) return png;
  std::string out = png;
  out.erase(at, 12 + chunkLength(png, at));
  return out;
}

std::string withBadCrc(const std::string& png, const char* type) {
  const size_t at = findChunk(png, type);
  EXPECT_NE(at, std::string::npos) << type;
  if (at == std::string::npos) return png;
  std::string out = png;
  // Flips one bit of the first data byte and leaves the stored CRC as it was. In an empty chunk
  // this offset holds the CRC itself, so the mismatch arises there too.
  out[at + 8] = static_cast<char>(out[at + 8] ^ 0x40);
  return out;
}

}  // namespace pngtest
