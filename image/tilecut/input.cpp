// Opening and reading the image, with tilecut's messages for each fault.
#include <sys/stat.h>

#include <cstdio>

#include "tilecut.hpp"

namespace {

using smsimage::ImageFault;

// The message for a refused image, or null for none (out of memory ends
// the run quietly).
const char* faultMessage(ImageFault fault) {
  switch (fault) {
    case ImageFault::noFileHeader:
      return "Cannot read file header from BMP file: %s\n";
    case ImageFault::badFormat:
      return "Incorrect or non-supported format: %s\n";
    case ImageFault::noInfoHeader:
      return "Cannot read info header from BMP file: %s\n";
    case ImageFault::sidesNotMultipleOf8:
      return "Width or height is not n * 8 pixels: %s\n";
    case ImageFault::noColorTable:
      return "Cannot read color table from BMP file: %s\n";
    case ImageFault::pixelsCutShort:
      return "Cannot read from BMP file: %s\n";
    case ImageFault::pngNotIndexed:
      return "Not an indexed PNG image: %s\n";
    case ImageFault::pngUnreadable:
      return "Cannot read PNG file: %s\n";
    case ImageFault::none:
    case ImageFault::outOfMemory:
      break;
  }
  return nullptr;
}

// True when `path` names the open file itself, by any spelling or link.
bool isSameFile(FILE* file, const char* path) {
  struct stat opened, named;
  return fstat(fileno(file), &opened) == 0 && stat(path, &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

int32_t readInput(const char* imagePath, const char* outputPath,
                  smsimage::ImageParts parts, smsimage::Image& image) {
  FILE* file = std::fopen(imagePath, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "Cannot open BMP file: %s\n", imagePath);
    return 1;
  }
  // Writing the output there would destroy the picture.
  if (isSameFile(file, outputPath)) {
    std::fclose(file);
    std::fprintf(stderr, "Input and output are the same file: %s\n", outputPath);
    return 1;
  }
  smsimage::ImageRead read = smsimage::readImage(file, parts);
  std::fclose(file);
  if (read.fault != ImageFault::none) {
    if (const char* message = faultMessage(read.fault)) {
      std::fprintf(stderr, message, imagePath);
    }
    return 1;
  }
  image = std::move(read.image);
  return 0;
}
