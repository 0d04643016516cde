// smsimage: the image input shared by tilecut and tilemap. An 8-bit indexed
// picture, read from an uncompressed bottom-up Windows bitmap with a full
// 256-entry colour table or from an indexed PNG, both sides multiples of 8.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace smsimage {

struct Image {
  int32_t width = 0;   // pixels, a multiple of 8
  int32_t height = 0;  // pixels, a multiple of 8
  // One colour index per pixel, bottom row first as a bitmap file stores
  // them, each row left to right. Empty when only the colours were read.
  std::vector<uint8_t> pixels;
  // 256 entries of blue, green, red, reserved; entries the file does not
  // define are 0 (black).
  std::array<uint8_t, 1024> colorTable{};
};

// What a run needs from the file. A bitmap's colour table is read only for
// colours, its pixel data only for pixels. A PNG's image data is always read
// through, so a damaged file is refused whichever part is asked for.
enum class ImageParts { pixels, colors, both };

// Why a file was refused; each program words its own message.
enum class ImageFault {
  none,
  noFileHeader,         // shorter than the 14-byte bitmap file header
  badFormat,            // not a bitmap of the kind read
  noInfoHeader,         // cut inside the 40-byte information header
  sidesNotMultipleOf8,  // bitmap or PNG
  noColorTable,         // cut inside the colour table
  pixelsCutShort,       // the pixel data runs past the end of the file
  pngNotIndexed,        // RGB, grey or with alpha
  pngUnreadable,        // damaged, cut short, too large
  outOfMemory,
};

struct ImageRead {
  ImageFault fault = ImageFault::none;
  Image image;
};

// Reads the picture from `file`, open for reading at its start: a PNG when
// it starts with the PNG signature, else a bitmap. The caller closes it.
ImageRead readImage(FILE* file, ImageParts parts);

// Row `y` of the picture counted from the top.
inline const uint8_t* rowFromTop(const Image& image, int32_t y) {
  return image.pixels.data() +
         size_t(image.height - 1 - y) * size_t(image.width);
}

}  // namespace smsimage
