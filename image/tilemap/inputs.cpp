// Reading the inputs: the picture, the priority mask and the tileset.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "tilemap.hpp"

namespace {

using smsimage::ImageFault;

const char* faultReason(ImageFault fault) {
  switch (fault) {
    case ImageFault::noFileHeader:
      return "too short for a bitmap's file header";
    case ImageFault::badFormat:
      return "not an uncompressed, bottom-up, 8-bit bitmap with 256 colours "
             "and a 40-byte header, nor a PNG";
    case ImageFault::noInfoHeader:
      return "cut short inside the bitmap's information header";
    case ImageFault::sidesNotMultipleOf8:
      return "width or height is not a multiple of 8 pixels";
    case ImageFault::noColorTable:
      return "cut short inside the bitmap's colour table";
    case ImageFault::pixelsCutShort:
      return "the bitmap's pixel data runs past the end of the file";
    case ImageFault::pngNotIndexed:
      return "not an indexed (palette) PNG";
    case ImageFault::pngUnreadable:
      return "damaged or cut-short PNG, or more than 16384 pixels on a side";
    case ImageFault::outOfMemory:
      return "out of memory";
    case ImageFault::none:
      break;
  }
  return "";
}

}  // namespace

int openInput(const std::string& path, Input& input) {
  input.path = path;
  input.file = std::fopen(path.c_str(), "rb");
  if (input.file == nullptr) return failWithErrno(path, errno);
  struct stat status;
  if (fstat(fileno(input.file), &status) != 0) {
    const int error = errno;
    closeInput(input);
    return failWithErrno(path, error);
  }
  if (S_ISDIR(status.st_mode)) {
    closeInput(input);
    return failWithErrno(path, EISDIR);
  }
  input.id = FileId{status.st_dev, status.st_ino};
  return 0;
}

void closeInput(Input& input) {
  if (input.file != nullptr) std::fclose(input.file);
  input.file = nullptr;
}

int readPicture(Input& input, smsimage::ImageParts parts, smsimage::Image& image) {
  smsimage::ImageRead read = smsimage::readImage(input.file, parts);
  closeInput(input);
  if (read.fault != ImageFault::none) return fail(input.path, faultReason(read.fault));
  image = std::move(read.image);
  return 0;
}

int readTileset(Input& input, std::vector<uint8_t>& tiles) {
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, input.file)) > 0) {
    tiles.insert(tiles.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(input.file) != 0;
  const int error = errno;
  closeInput(input);
  if (failed) return failWithErrno(input.path, error);
  if (tiles.size() % 32 != 0) {
    return fail(input.path, "length " + std::to_string(tiles.size()) +
                                " bytes is not a whole number of 32-byte tiles");
  }
  return 0;
}

int maskCells(const smsimage::Image& mask, const smsimage::Image& image,
              const std::string& maskPath, std::vector<uint8_t>& cells) {
  if (mask.width != image.width || mask.height != image.height) {
    return fail(maskPath, "its size " + std::to_string(mask.width) + " x " +
                              std::to_string(mask.height) + " is not the image's " +
                              std::to_string(image.width) + " x " +
                              std::to_string(image.height));
  }
  const size_t columns = size_t(mask.width) / 8;
  cells.assign(columns * (size_t(mask.height) / 8), 0);
  // A picture 0 pixels wide may still claim two billion rows: no cells,
  // nothing to walk.
  if (cells.empty()) return 0;
  for (int32_t y = 0; y < mask.height; ++y) {
    const uint8_t* row = smsimage::rowFromTop(mask, y);
    uint8_t* flags = cells.data() + size_t(y / 8) * columns;
    for (size_t x = 0; x < size_t(mask.width); ++x) {
      if (row[x] != 0) flags[x / 8] = 1;
    }
  }
  return 0;
}
