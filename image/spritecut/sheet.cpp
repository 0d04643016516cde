// Reading the sheet, and everything about its colours: which pixels are
// transparent and which sprite-palette entry each other pixel takes.
//
// - A sheet whose indices are all 0 to 15 keeps them as the entries: index
//   0 is transparent (the console never draws a sprite's colour 0) and the
//   sheet's colour table gives the palette.
// - Any other sheet is read by its colours: a pixel whose alpha is below
//   128 is transparent; the other pixels' Master System colours become
//   entries 1, 2, ... in the order they are first met in reading order,
//   entry 0 being the transparent one. More than 15 such colours do not fit.
//
// The shared reader gives 8-bit indices and a colour table without alpha
// today, so by colour every pixel of such a sheet is opaque.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "color.hpp"
#include "pattern.hpp"
#include "spritecut.hpp"

namespace spritecut {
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

// Whether every index is 0 to 15, eight pixels at a time.
bool allBelow16(const std::vector<uint8_t>& pixels) {
  constexpr uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0ULL;
  uint64_t seen = 0;
  size_t at = 0;
  for (; at + 8 <= pixels.size(); at += 8) seen |= smsimage::loadEightPixels(&pixels[at]);
  for (; at < pixels.size(); ++at) seen |= pixels[at];
  return (seen & highNibbles) == 0;
}

// The alpha of colour-table entry n. The reader keeps none yet.
uint8_t alphaOf(const smsimage::Image&, size_t) { return 255; }

constexpr uint8_t unseen = 0xFF;

// Each index's entry by its colour, entries given in reading order of
// first use; the sheet's pixels then replaced by their entries.
Refusal byColour(Sheet& sheet, const std::string& path) {
  smsimage::Image& image = sheet.image;
  std::array<uint8_t, 256> entryOfIndex;
  std::array<uint8_t, 64> entryOfColour;
  entryOfIndex.fill(unseen);
  entryOfColour.fill(unseen);
  for (size_t n = 0; n < 256; ++n) {
    if (alphaOf(image, n) < 128) entryOfIndex[n] = 0;
  }
  size_t used = 0;   // opaque colours met
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = smsimage::rowFromTop(image, y);
    for (int32_t x = 0; x < image.width; ++x) {
      if (entryOfIndex[row[x]] != unseen) continue;
      const uint8_t colour = smsimage::colorByte(image, row[x]);
      if (entryOfColour[colour] == unseen) {
        entryOfColour[colour] = uint8_t(++used);
        if (used < 16) sheet.palette[used] = colour;
      }
      entryOfIndex[row[x]] = entryOfColour[colour];
    }
  }
  if (used > 15) {
    return refusal(path, std::to_string(used) +
                             " opaque colours, more than the 15 a sprite palette holds");
  }
  for (uint8_t& pixel : image.pixels) pixel = entryOfIndex[pixel];
  return {};
}

}  // namespace

Refusal readSheet(common::Input& input, Sheet& sheet) {
  struct stat facts;
  if (fstat(input.fd(), &facts) == 0 && S_ISDIR(facts.st_mode)) {
    return refusal(input.path(), std::strerror(EISDIR));
  }
  FILE* file = fdopen(input.fd(), "rb");
  if (file == nullptr) return refusal(input.path(), std::strerror(errno));
  input.release();
  smsimage::ImageRead read = smsimage::readImage(file, smsimage::ImageParts::both);
  std::fclose(file);
  if (read.fault != ImageFault::none) return refusal(input.path(), faultReason(read.fault));
  sheet.image = std::move(read.image);
  if (!allBelow16(sheet.image.pixels)) return byColour(sheet, input.path());
  for (size_t n = 0; n < 16; ++n) sheet.palette[n] = smsimage::colorByte(sheet.image, n);
  return {};
}

}  // namespace spritecut
