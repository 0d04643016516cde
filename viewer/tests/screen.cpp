/*
 * Yields screens as vectors of colour codes, rows top first, either worked out from source art or
 * read from a PNG that smsview wrote. A screenshot passes from shootSized through rgbOfPng and,
 * unless raw bytes are asked for, codeOfRgb. The comparison then counts the places where two such
 * vectors part. A failed read gives an empty vector and a text in `problem`, which shootSized
 * turns into a test failure.
 */
#include "screen.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace screen {
namespace {

// Undoes the spread of a 2-bit level over a byte: 170 gives 2, while 171 gives -1.
int levelOf(std::uint8_t value) {
  return value % 85 == 0 ? value / 85 : -1;
}

}  // namespace

std::uint8_t codeOfRgb(const std::uint8_t* rgb) {
  int r = levelOf(rgb[0]), g = levelOf(rgb[1]), b = levelOf(rgb[2]);
  if (r < 0 || g < 0 || b < 0) return notAColour;
  return static_cast<std::uint8_t>(b << 4 | g << 2 | r);
}

// Red 255, green 128 and blue 0 become 3, 2 and 0, so the code is 2 << 2 | 3 = 0x0B. Unlike
// codeOfRgb, this cuts down whatever value it gets and has no notAColour answer.
std::uint8_t codeOf(const sampleArt::Rgb& c) {
  return static_cast<std::uint8_t>((c.blue >> 6) << 4 | (c.green >> 6) << 2 | (c.red >> 6));
}

std::vector<std::uint8_t> expected(const std::vector<std::uint8_t>& indices,
                                   const std::vector<sampleArt::Rgb>& colourTable,
                                   const std::vector<std::uint16_t>& megaDriveMap) {
  std::vector<std::uint8_t> out(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint16_t word = megaDriveMap[(y / 8) * sampleArt::mapWidth + x / 8];
      int tile = word & 0xFF;
      // A flip mirrors the pixel inside its own tile: with bit 11 set, x % 8 = 2 reads column 5.
      int px = (word & 0x0800) ? 7 - x % 8 : x % 8;
      int py = (word & 0x1000) ? 7 - y % 8 : y % 8;
      int srcX = (tile % sampleArt::tilesAcross) * 8 + px;
      int srcY = (tile / sampleArt::tilesAcross) * 8 + py;
      // The low four bits alone pick the colour, so index 18 shows as entry 2.
      int index = indices[srcY * sampleArt::pictureWidth + srcX] & 15;
      out[y * width + x] = codeOf(colourTable[index]);
    }
  }
  return out;
}

std::vector<std::uint8_t> throughColourTable(const std::vector<std::uint8_t>& indices,
                                             const std::vector<sampleArt::Rgb>& colourTable) {
  std::vector<std::uint8_t> out(width * height);
  for (size_t i = 0; i < out.size(); ++i) out[i] = codeOf(colourTable[indices[i]]);
  return out;
}

std::vector<std::uint8_t> rgbOfPng(const std::string& path, int w, int h, std::string& problem) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    problem = path + ": " + image.message;
    return {};
  }
  // The size is known before any pixel is read. Giving up at this point needs png_image_free,
  // because png_image_finish_read, which otherwise releases the image, is not reached.
  if (image.width != static_cast<png_uint_32>(w) || image.height != static_cast<png_uint_32>(h)) {
    problem = path + ": " + std::to_string(image.width) + " x " + std::to_string(image.height);
    png_image_free(&image);
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    problem = path + ": " + image.message;
    return {};
  }
  return rgb;
}

std::vector<std::uint8_t> fromPng(const std::string& path, std::string& problem, int w, int h) {
  std::vector<std::uint8_t> rgb = rgbOfPng(path, w, h, problem);
  if (rgb.empty()) return {};
  std::vector<std::uint8_t> out(rgb.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) out[i] = codeOfRgb(&rgb[3 * i]);
  return out;
}

int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // Vectors of unequal size count as wholly different, so an empty screenshot cannot pass for a
  // match with a full screen.
  if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

Shot shootSized(const runner::TempDir& dir, const std::string& patterns, const std::string& palette,
                const std::string& names, const std::vector<std::string>& options, int w, int h,
                bool rgb) {
  std::string png = dir.file("screen.png");
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--screenshot", png, patterns, palette, names});
  runner::Result r = runner::run(SMSVIEW_BIN, args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  if (r.status != 0) return {{}, r.err};
  std::string problem;
  Shot shot{rgb ? rgbOfPng(png, w, h, problem) : fromPng(png, problem, w, h), r.err};
  EXPECT_EQ(problem, "");
  return shot;
}

std::vector<std::uint8_t> shoot(const runner::TempDir& dir, const std::string& patterns,
                                const std::string& palette, const std::string& names,
                                const std::vector<std::string>& options) {
  return shootSized(dir, patterns, palette, names, options, width, height).pixels;
}

int differencesReported(const std::vector<std::uint8_t>& shot,
                        const std::vector<std::uint8_t>& expected) {
  int count = differences(shot, expected);
  std::printf("differing pixels: %d of %zu\n", count, expected.size());
  return count;
}

}  // namespace screen
