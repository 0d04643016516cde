// Indexed PNG input cut short at the boundaries of its chunks: refused as a
// damaged file, never read as a smaller picture.
#include <gtest/gtest.h>

#include "robustness.hpp"

namespace {

using robustness::refused;

#ifdef TILECUT_BIN

TEST(Truncation, PngRefusedAtEveryCut) {
  // An indexed PNG made by an image library: signature 0-7, IHDR chunk 8-32,
  // then the palette and the pixel data, IEND in the last 12 bytes.
  SKIP_WITHOUT_FIXTURES();
  const std::string image = runner::readFile(runner::fixture("interop/p16x24__pil_png.png"));
  ASSERT_GT(image.size(), 60u);
  const char* png = "Cannot read PNG file: %s\n";
  const char* header = "Cannot read file header from BMP file: %s\n";
  robustness::runCuts(TILECUT_BIN, image, "tiles.ptn", true,
                      {refused(7, header), refused(8, png), refused(16, png), refused(32, png),
                       refused(33, png), refused(image.size() / 2, png),
                       refused(image.size() - 12, png), refused(image.size() - 1, png)});
}

TEST(Truncation, PngForPaletteRefusedAtEveryCut) {
  // The palette comes from PLTE, but the file must still be whole.
  SKIP_WITHOUT_FIXTURES();
  const std::string image = runner::readFile(runner::fixture("interop/p16x24__pil_png.png"));
  const char* png = "Cannot read PNG file: %s\n";
  robustness::runCuts(TILECUT_BIN, image, "colours.pal", true,
                      {refused(8, png), refused(33, png), refused(image.size() / 2, png),
                       refused(image.size() - 12, png), refused(image.size() - 1, png)});
}
#endif

}  // namespace
