// Reading the inputs: the picture, the priority mask and the tileset.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "tilemap.hpp"

namespace {

using smsimage::ImageFault;

// 512 tiles of 32 bytes: all the pattern memory the console has.
constexpr size_t tilesetLimit = 512 * 32;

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

// A folder is refused as soon as it is opened, as the system would refuse
// to read it.
int openInputPath(const std::string& path, Input& input) {
  if (common::Failure f = common::openInput(path, input)) return failWith(f);
  struct stat facts;
  if (fstat(input.fd(), &facts) == 0 && S_ISDIR(facts.st_mode)) return failWithErrno(path, EISDIR);
  return 0;
}

int readPicture(Input& input, smsimage::ImageParts parts, smsimage::Image& image) {
  FILE* file = fdopen(input.fd(), "rb");
  if (file == nullptr) return failWithErrno(input.path(), errno);
  input.release();
  smsimage::ImageRead read = smsimage::readImage(file, parts);
  std::fclose(file);
  if (read.fault != ImageFault::none) return fail(input.path(), faultReason(read.fault));
  image = std::move(read.image);
  return 0;
}

int readTileset(Input& input, std::vector<uint8_t>& tiles) {
  const common::Failure f = common::readAll(input, tilesetLimit, tiles);
  input.close();
  if (f.step == common::Step::tooLarge) {
    return fail(input.path(), "longer than " + std::to_string(tilesetLimit) +
                                  " bytes, the 512 tiles the video memory holds");
  }
  if (f) return failWith(f);
  if (tiles.size() % 32 != 0) {
    return fail(input.path(), "length " + std::to_string(tiles.size()) +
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
