// Opening and reading the image, with tilecut's messages for each fault.
#include <cstdio>

#include "input_file.hpp"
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

}  // namespace

int32_t readInput(const char* imagePath, smsimage::ImageParts parts, smsimage::Image& image,
                  Output& output) {
  common::Input input;
  if (common::openInput(imagePath, input)) {
    std::fprintf(stderr, "Cannot open BMP file: %s\n", imagePath);
    return 1;
  }
  // Writing the output there would destroy the picture; any other fault of
  // the output is told once the picture has been read and converted.
  output.prepared = output.outputs.prepare({{imagePath, input.id()}});
  if (output.prepared.step == common::Step::sameAsInput) {
    std::fprintf(stderr, "Input and output are the same file: %s\n", output.path);
    return 1;
  }
  FILE* file = input.releaseAsFile();
  if (file == nullptr) return 1;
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
