/*
 * Works out expected results in two ways: by packing tile, palette and bitmap bytes from plain
 * index and colour vectors, and by letting libpng decode a PNG held in memory. Both libpng entry
 * points go through decoded, which owns the structs and buffers and lends them to readStream, so
 * an error jump skips no destructor there. tilesOf and indicesOfTiles undo each other for the low
 * 4 bits of each index. The size and PLTE readers pick big-endian fields straight from the file
 * bytes without libpng.
 */
#include "png_expect.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "png_writer.hpp"
#include "runner.hpp"

namespace pngtest {
namespace {

// Bytes 00 00 01 00 give 256. A string that ends too early makes at() throw instead of yielding a
// made-up number.
uint32_t bigEndian32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(s.at(at + i));
  return v;
}

// Each step shifts the earlier pixels up, so the first ends in bit 7: indices 1,0,0,0,0,0,0,1 give
// 0x81 for plane 0. Eight entries must exist from rowStart on.
uint8_t planeByte(const std::vector<uint8_t>& indices, size_t rowStart,
                  int plane) {
  uint8_t byte = 0;
  for (size_t k = 0; k < 8; ++k) {
    byte = static_cast<uint8_t>(byte << 1 | ((indices[rowStart + k] >> plane) & 1));
  }
  return byte;
}

struct MemoryReader {
  const std::string* png;
  size_t at;
};

void readFromMemory(png_structp png, png_bytep data, size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return; it jumps to the setjmp in readStream, so the copy below never runs
  // past the string. Because of this check `at` stays within the size and the subtraction cannot
  // wrap.
  if (reader->png->size() - reader->at < length) png_error(png, "cut short");
  std::memcpy(data, reader->png->data() + reader->at, length);
  reader->at += length;
}

// The whole image into `pixels`, top row first: with `expand` red, green,
// blue per pixel (the palette expanded, any alpha dropped), else one colour
// index per pixel. libpng jumps back here on a fault; nothing in this frame
// needs destroying.
bool readStream(png_structp png, png_infop info, MemoryReader* reader, bool expand,
                std::vector<uint8_t>* pixels, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, reader, readFromMemory);
  png_read_info(png, info);
  if (expand) {
    // Together these four bring palette, grey, 16-bit and alpha pictures to three bytes per pixel,
    // which the row size check below relies on.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
  } else {
    png_set_packing(png);
  }
  png_set_interlace_handling(png);
  // Has to follow the transformation requests, since it updates the row size that png_get_rowbytes
  // reports.
  png_read_update_info(png, info);
  const size_t width = png_get_image_width(png, info);
  const size_t height = png_get_image_height(png, info);
  const size_t bytes = expand ? 3 : 1;
  // An RGB file read without `expand` has 3 * width bytes per row and is turned away here, before
  // rows too small for it are handed to libpng.
  if (png_get_rowbytes(png, info) != bytes * width) return false;
  pixels->assign(bytes * width * height, 0);
  rows->resize(height);
  // The row pointers go into `pixels`, so it must not be resized after this.
  for (size_t y = 0; y < height; ++y) (*rows)[y] = pixels->data() + bytes * width * y;
  png_read_image(png, rows->data());
  return true;
}

std::vector<uint8_t> decoded(const std::string& file, bool expand) {
  MemoryReader reader{&file, 0};
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool read = readStream(png, info, &reader, expand, &pixels, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  // A fault part way leaves some rows filled; clearing them makes an empty vector the one sign of
  // failure.
  if (!read) pixels.clear();
  return pixels;
}

}  // namespace

std::vector<uint8_t> expandedColoursOf(const std::string& file) { return decoded(file, true); }

std::vector<uint8_t> indicesOf(const std::string& file) { return decoded(file, false); }

// Both sizes must be multiples of 8, or planeByte would read outside the row or the picture. A 16
// x 8 picture gives two tiles of 32 bytes.
std::string tilesOf(const std::vector<uint8_t>& indices, uint32_t width,
                    uint32_t height) {
  std::string out;
  for (uint32_t ty = 0; ty < height; ty += 8) {
    for (uint32_t tx = 0; tx < width; tx += 8) {
      for (uint32_t y = ty; y < ty + 8; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
          out.push_back(static_cast<char>(
              planeByte(indices, size_t{y} * width + tx, plane)));
        }
      }
    }
  }
  return out;
}

std::vector<uint8_t> indicesOfTiles(const std::string& tiles, uint32_t width,
                                    uint32_t height) {
  std::vector<uint8_t> indices(size_t{width} * height);
  size_t at = 0;
  for (uint32_t ty = 0; ty < height; ty += 8) {
    for (uint32_t tx = 0; tx < width; tx += 8) {
      for (uint32_t y = ty; y < ty + 8; ++y, at += 4) {
        for (uint32_t k = 0; k < 8; ++k) {
          uint8_t v = 0;
          for (int plane = 0; plane < 4; ++plane) {
            // Plane bytes 80 00 80 00 make the leftmost pixel 1 + 4 = 5.
            v |= static_cast<uint8_t>(((uint8_t(tiles.at(at + plane)) >> (7 - k)) & 1) << plane);
          }
          indices[size_t{y} * width + tx + k] = v;
        }
      }
    }
  }
  return indices;
}

std::string colourBytesOf(const std::vector<uint8_t>& rgb) {
  std::string out;
  for (size_t group = 0; group < 256; group += 16) {
    std::string bytes;
    for (size_t n = group; n < group + 16; ++n) {
      const size_t at = 3 * n;
      const uint8_t r = at < rgb.size() ? rgb[at] : 0;
      const uint8_t g = at + 1 < rgb.size() ? rgb[at + 1] : 0;
      const uint8_t b = at + 2 < rgb.size() ? rgb[at + 2] : 0;
      // Keeps the top two bits of a channel: red 255, green 128, blue 64 become 3, 2, 1 and pack
      // to 0x1B.
      bytes.push_back(static_cast<char>((b >> 6) << 4 | (g >> 6) << 2 | (r >> 6)));
    }
    // Tested after the reduction, so a group of colours whose channels are all below 64 also ends
    // the output, even if brighter groups follow.
    if (bytes == std::string(16, '\0')) break;
    out += bytes;
  }
  return out;
}

std::string bitmapOf(const std::vector<uint8_t>& indices, uint32_t width,
                     uint32_t height, const std::vector<uint8_t>& rgb) {
  // 14 bytes of file header, 40 of info header and 256 * 4 of colour table make 1078, where the
  // pixels start.
  std::string bmp(1078, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  runner::putLe32(bmp, 2, 1078 + size_t{width} * height);
  runner::putLe32(bmp, 10, 1078);
  runner::putLe32(bmp, 14, 40);
  runner::putLe32(bmp, 18, width);
  runner::putLe32(bmp, 22, height);
  runner::putLe16(bmp, 26, 1);
  runner::putLe16(bmp, 28, 8);
  runner::putLe32(bmp, 46, 256);
  // The table stores blue, green, red and a zero byte; entries without a full triple stay black.
  for (size_t n = 0; n < 256 && 3 * n + 2 < rgb.size(); ++n) {
    bmp[54 + 4 * n] = static_cast<char>(rgb[3 * n + 2]);
    bmp[54 + 4 * n + 1] = static_cast<char>(rgb[3 * n + 1]);
    bmp[54 + 4 * n + 2] = static_cast<char>(rgb[3 * n]);
  }
  // Bitmap rows run bottom to top. No padding is added, so the width must be a multiple of 4.
  for (uint32_t row = height; row-- > 0;) {
    const auto* start = indices.data() + size_t{row} * width;
    bmp.append(reinterpret_cast<const char*>(start), width);
  }
  return bmp;
}

// IHDR comes first: 8 signature bytes, 4 of length and 4 of type put the width at 16 and the
// height at 20.
uint32_t pngWidth(const std::string& png) { return bigEndian32(png, 16); }
uint32_t pngHeight(const std::string& png) { return bigEndian32(png, 20); }

std::vector<uint8_t> plteOf(const std::string& png) {
  const size_t at = findChunk(png, "PLTE");
  if (at == std::string::npos) return {};
  const uint32_t length = bigEndian32(png, at);
  // `at` is the chunk's length field, so its data starts 8 bytes on, after length and type.
  const std::string data = png.substr(at + 8, length);
  return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace pngtest
