// Reader for uncompressed, bottom-up Windows bitmaps with 8 bits per pixel
// and a full 256-entry colour table, both sides multiples of 8 pixels.
//
// File header (14 bytes) and information header (40 bytes) are checked in
// the order of their fields, so a file with several faults is refused for
// the first one met; then the colour table and the pixel data, as asked.
// All fields are little-endian.
#include <sys/types.h>

#include <cstring>
#include <new>

#include "bitmap_fields.hpp"
#include "buffer.hpp"
#include "readers.hpp"

namespace smsimage {
namespace {

constexpr uint32_t infoHeaderSize = 40;
constexpr uint32_t colorTableSize = 1024;
constexpr uint32_t minPixelOffset =
    fileHeaderSize + infoHeaderSize + colorTableSize;

ImageRead refused(ImageFault fault) {
  ImageRead read;
  read.fault = fault;
  return read;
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

// Pixel data: width * height bytes at `offset`, bottom row first. The
// file's length is checked before the buffer is made, so a forged header
// cannot make the program ask for more memory than the file holds.
ImageFault readPixels(FILE* file, uint32_t offset, Image& image) {
  const uint64_t count = uint64_t(image.width) * uint64_t(image.height);
  if (count == 0) return ImageFault::none;
  const off_t length = fileLength(file);
  if (length < 0 || uint64_t(offset) + count > uint64_t(length) ||
      fseeko(file, off_t(offset), SEEK_SET) != 0) {
    return ImageFault::pixelsCutShort;
  }
  try {
    makeBuffer(image.pixels, count);
  } catch (const std::bad_alloc&) {
    return ImageFault::outOfMemory;
  }
  if (std::fread(image.pixels.data(), 1, count, file) != count) {
    return ImageFault::pixelsCutShort;
  }
  return ImageFault::none;
}

// Both headers, checked field by field in file order. Leaves the size in
// `image` and the pixel data offset in `offset`.
ImageFault readHeaders(FILE* file, const uint8_t* start, size_t got,
                       Image& image, uint32_t& offset) {
  uint8_t head[fileHeaderSize];
  if (!readFileHeader(file, start, got, head)) return ImageFault::noFileHeader;
  if (!fileHeaderOk(head)) return ImageFault::badFormat;
  uint8_t info[infoHeaderSize];
  if (std::fread(info, 1, sizeof info, file) != sizeof info) {
    return ImageFault::noInfoHeader;
  }
  if (!infoHeaderOk(info)) return ImageFault::badFormat;
  const int32_t width = static_cast<int32_t>(le32(info + 4));
  const int32_t height = static_cast<int32_t>(le32(info + 8));
  if (width % 8 != 0 || height % 8 != 0) {
    return ImageFault::sidesNotMultipleOf8;
  }
  image.width = width;
  image.height = height;
  offset = le32(head + 10);
  return ImageFault::none;
}

}  // namespace

ImageRead readBitmap(FILE* file, const uint8_t* head, size_t got,
                     ImageParts parts) {
  ImageRead read;
  uint32_t offset = 0;
  read.fault = readHeaders(file, head, got, read.image, offset);
  if (read.fault != ImageFault::none) return refused(read.fault);
  // The colour table follows the information header.
  if (parts != ImageParts::pixels &&
      std::fread(read.image.colorTable.data(), 1, colorTableSize, file) !=
          colorTableSize) {
    return refused(ImageFault::noColorTable);
  }
  if (parts != ImageParts::colors) {
    read.fault = readPixels(file, offset, read.image);
    if (read.fault != ImageFault::none) return refused(read.fault);
  }
  return read;
}

}  // namespace smsimage
