// Reading the sheet, and everything about its colours: which pixels are
// transparent and which sprite-palette entry each other pixel takes. The
// sheet is read as tilemap reads a picture (every bitmap depth, every PNG
// kind, band by band), one byte a pixel kept.
//
// - An indexed sheet whose indices are all 0 to 15 keeps them as the
//   entries: index 0 is transparent (the console never draws a sprite's
//   colour 0) and the sheet's colour table gives the palette, as tilemap
//   converts a table it reads by indices.
// - Any other sheet is read by its colours: a pixel whose alpha is below
//   128 is transparent; the other pixels' colours become the nearest
//   Master System colours, entries 1, 2, ... in the order they are first
//   met in reading order, entry 0 being the transparent one. More than 15
//   such colours do not fit; colours that had to be moved give the same
//   warning as tilemap's.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cell_colours.hpp"
#include "picture_words.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

using smsimage::CellColours;

// The pixels' values, top row first, as entries in the sheet's Image,
// whose rows run bottom up.
void placeRows(const CellColours& picture, const std::vector<uint8_t>& entryOf, Sheet& sheet) {
  smsimage::Image& image = sheet.image;
  image.width = picture.width;
  image.height = picture.height;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* from = picture.values.data() + size_t(y) * size_t(image.width);
    uint8_t* to = image.pixels.data() + size_t(image.height - 1 - y) * size_t(image.width);
    for (int32_t x = 0; x < image.width; ++x) to[x] = entryOf[from[x]];
  }
}

Refusal byIndices(const CellColours& picture, Sheet& sheet) {
  std::vector<uint8_t> same(256);
  for (size_t n = 0; n < same.size(); ++n) same[n] = uint8_t(n);
  placeRows(picture, same, sheet);
  for (size_t n = 0; n < 16 && n < picture.table.size(); ++n) {
    sheet.palette[n] = smsimage::topBitsColourByte(picture.table[n]);
  }
  return {};
}

// Each colour number's entry: 0 for the transparent one, the opaque ones
// 1, 2, ... in the order first met.
Refusal byColours(CellColours& picture, const std::string& path, Sheet& sheet) {
  smsimage::numberColours(picture);
  const size_t opaque = picture.opaqueColours();
  if (opaque > 15) {
    return refusal(path, smsimage::plural(opaque, "opaque colour") +
                             ", more than the 15 a sprite palette holds");
  }
  std::vector<uint8_t> entryOf(256, 0);
  std::vector<smsimage::ConsoleColour> palette(16, 0);
  uint8_t next = 1;
  for (size_t number = 0; number < picture.colours.size(); ++number) {
    if (picture.colours[number].transparent) continue;
    palette[next] = picture.colours[number].colour;
    entryOf[number] = next++;
  }
  placeRows(picture, entryOf, sheet);
  const std::vector<uint8_t> bytes = smsimage::paletteFileBytes(picture.console, palette);
  for (size_t n = 0; n < 16; ++n) sheet.palette[n] = bytes[n];
  if (picture.movedColours > 0) sheet.warning = smsimage::movedColoursWarning(picture);
  return {};
}

}  // namespace

Refusal readSheet(common::Input& input, Sheet& sheet) {
  struct stat facts;
  if (fstat(input.fd(), &facts) == 0 && S_ISDIR(facts.st_mode)) {
    return refusal(input.path(), std::strerror(EISDIR));
  }
  FILE* file = input.releaseAsFile();
  if (file == nullptr) return refusal(input.path(), std::strerror(errno));
  smsimage::PictureReader reader;
  CellColours picture;
  smsimage::PictureFault fault = reader.open(file);
  if (!smsimage::failed(fault)) {
    fault = smsimage::gatherCellColours(reader, smsimage::Console::masterSystem, picture);
  }
  std::fclose(file);
  if (smsimage::failed(fault)) {
    return refusal(input.path(), smsimage::pictureFaultReason(fault, "spritecut"));
  }
  if (picture.indexed && picture.largestIndex <= 15) return byIndices(picture, sheet);
  return byColours(picture, input.path(), sheet);
}

}  // namespace spritecut
