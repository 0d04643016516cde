/*
 * Crops the map's cells out of MAME's frame into tightly packed RGB rows, then encodes those as a
 * PNG in memory; pngOf's stride relies on rows without padding.
 */
#include "picture.hpp"

#include <png.h>

namespace smsview {

namespace {

// The nearest of `levels` even steps from 0 to 255.
uint8_t levelled(uint8_t value, int levels) {
  const int top = levels - 1;
  // Rounds value * top / 255 to the nearest whole level: with 4 levels, 130 gives 1035 / 510 = 2,
  // which becomes 170.
  const int level = (value * top * 2 + 255) / 510;
  return uint8_t(level * 255 / top);
}

}  // namespace

Picture pictureOf(const Frame& frame, const Machine& m, const MapPart& part) {
  Picture p;
  p.width = part.across * 8;
  p.height = part.down * 8;
  p.rgb.reserve(std::size_t(p.width) * std::size_t(p.height) * 3);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::size_t at = 4 * (std::size_t(m.top + y) * std::size_t(frame.width) + std::size_t(m.left + x));
      // The words lie low byte first, so blue is at offset 0 and red at 2.
      for (const int channel : {2, 1, 0}) {  // red, green, blue of a 0xAARRGGBB word
        p.rgb.push_back(levelled(frame.pixels[at + std::size_t(channel)], m.levels));
      }
    }
  }
  return p;
}

std::vector<uint8_t> pngOf(const Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  const png_int_32 stride = png_int_32(3 * picture.width);
  // Without a buffer, libpng only works out the size needed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), stride, nullptr)) {
    return {};
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), stride, nullptr)) {
    return {};
  }
  // The second call sets size to the bytes written.
  bytes.resize(size);
  return bytes;
}

}  // namespace smsview
