// Reader for uncompressed, bottom-up Windows bitmaps with 8 bits per pixel
// and a full 256-entry colour table, both sides multiples of 8 pixels.
//
// File header (14 bytes) and information header (40 bytes) are checked in
// the order of their fields; then either the colour table (palette output)
// or the pixel data (pattern output) is loaded. All fields are
// little-endian.
#include <sys/types.h>

#include <cstdio>

#include "tilecut.hpp"

namespace {

constexpr uint32_t fileHeaderSize = 14;
constexpr uint32_t infoHeaderSize = 40;
constexpr uint32_t colorTableSize = 1024;
constexpr uint32_t minPixelOffset =
    fileHeaderSize + infoHeaderSize + colorTableSize;

uint32_t le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }

uint32_t le32(const uint8_t* p) {
  return le16(p) | (le16(p + 2) << 16);
}

int32_t bmpFail(FILE* file, const char* message) {
  std::fclose(file);
  std::fprintf(stderr, message, bmpPath);
  return 1;
}

bool fileHeaderOk(const uint8_t* h) {
  return le16(h) == 0x4D42 && le16(h + 6) == 0 && le16(h + 8) == 0 &&
         le32(h + 10) >= minPixelOffset;
}

bool infoHeaderOk(const uint8_t* h) {
  const int32_t width = static_cast<int32_t>(le32(h + 4));
  const int32_t height = static_cast<int32_t>(le32(h + 8));
  return le32(h) == infoHeaderSize && width >= 0 && height >= 0 &&
         le16(h + 12) == 1 && le16(h + 14) == 8 && le32(h + 16) == 0 &&
         le32(h + 32) == 256;
}

// Length of the file in bytes, or -1 when it cannot be told (a pipe).
off_t fileLength(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
}

// Pixel data: bmpWidth * bmpHeight bytes at `offset`, bottom row first.
// The file's length is checked before the buffer is made, so a forged
// header cannot make the program ask for more memory than the file holds.
int32_t readPixels(FILE* file, uint32_t offset) {
  const uint64_t count = uint64_t(bmpWidth) * uint64_t(bmpHeight);
  if (count == 0) {
    std::fclose(file);
    bmp.clear();
    return 0;
  }
  const off_t length = fileLength(file);
  if (length < 0 || uint64_t(offset) + count > uint64_t(length) ||
      fseeko(file, off_t(offset), SEEK_SET) != 0) {
    return bmpFail(file, "Cannot read from BMP file: %s\n");
  }
  makeBuffer(bmp, count);
  if (std::fread(bmp.data(), 1, count, file) != count) {
    return bmpFail(file, "Cannot read from BMP file: %s\n");
  }
  std::fclose(file);
  return 0;
}

// Both headers, checked field by field in file order. Leaves the pixel data
// offset in `offset`.
int32_t readHeaders(FILE* file, uint32_t& offset) {
  uint8_t head[fileHeaderSize];
  if (std::fread(head, 1, sizeof head, file) != sizeof head) {
    return bmpFail(file, "Cannot read file header from BMP file: %s\n");
  }
  if (!fileHeaderOk(head)) {
    return bmpFail(file, "Incorrect or non-supported format: %s\n");
  }
  uint8_t info[infoHeaderSize];
  if (std::fread(info, 1, sizeof info, file) != sizeof info) {
    return bmpFail(file, "Cannot read info header from BMP file: %s\n");
  }
  if (!infoHeaderOk(info)) {
    return bmpFail(file, "Incorrect or non-supported format: %s\n");
  }
  const int32_t width = static_cast<int32_t>(le32(info + 4));
  const int32_t height = static_cast<int32_t>(le32(info + 8));
  bmpWidth = width / 8 * 8;
  bmpHeight = height / 8 * 8;
  if (bmpWidth != width || bmpHeight != height) {
    return bmpFail(file, "Width or height is not n * 8 pixels: %s\n");
  }
  offset = le32(head + 10);
  return 0;
}

// The colour table follows the information header; the pixels are not read.
int32_t readColorTable(FILE* file) {
  if (std::fread(color, 1, colorTableSize, file) != colorTableSize) {
    return bmpFail(file, "Cannot read color table from BMP file: %s\n");
  }
  std::fclose(file);
  return 0;
}

}  // namespace

int32_t readBmp() {
  FILE* file = std::fopen(bmpPath, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "Cannot open BMP file: %s\n", bmpPath);
    return 1;
  }
  uint32_t offset = 0;
  if (readHeaders(file, offset) != 0) return 1;
  if (makeType == 1) return readColorTable(file);
  return readPixels(file, offset);
}
