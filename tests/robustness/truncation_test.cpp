// Inputs cut short at every boundary of their layout. A cut either gives the
// message of the part that is missing, exit status 1 and no output file, or
// (where the format allows the shorter file) exit status 0 and a complete
// output: never exit status 0 with a short file.
#include <gtest/gtest.h>

#include "robustness.hpp"

namespace {

using robustness::accepted;
using robustness::refused;
using robustness::runCuts;
using runner::bytes;

#ifdef TILECUT_BIN
// A 16 x 16 bitmap: file header 0-13, information header 14-53, colour
// table 54-1077, pixels 1078-1333.
TEST(Truncation, BitmapForPatternsRefusedAtEveryCut) {
  const std::string image = robustness::bitmap(16, 16);
  ASSERT_EQ(image.size(), 1334u);
  const char* header = "Cannot read file header from BMP file: %s\n";
  const char* info = "Cannot read info header from BMP file: %s\n";
  const char* pixels = "Cannot read from BMP file: %s\n";
  runCuts(TILECUT_BIN, image, "tiles.ptn", true,
          {refused(0, header), refused(1, header), refused(13, header), refused(14, info),
           refused(53, info), refused(54, pixels), refused(566, pixels), refused(1077, pixels),
           refused(1078, pixels), refused(1200, pixels), refused(1333, pixels)});
}

TEST(Truncation, BitmapForPaletteNeedsTheWholeColourTableOnly) {
  const std::string image = robustness::bitmap(16, 16);
  // Every entry has red of 0xC0 or more, so no group converts to all zero
  // and the palette file holds all 256 colour bytes.
  std::string colours;
  for (int n = 0; n < 256; ++n) {
    const int blue = 0x40 + (n * 3) % 0xC0, green = 0x80 + (n * 5) % 0x80,
              red = 0xC0 + (n * 7) % 0x40;
    colours.push_back(char(((blue & 0xC0) >> 2) | ((green & 0xC0) >> 4) | ((red & 0xC0) >> 6)));
  }
  const char* header = "Cannot read file header from BMP file: %s\n";
  const char* info = "Cannot read info header from BMP file: %s\n";
  const char* table = "Cannot read color table from BMP file: %s\n";
  runCuts(TILECUT_BIN, image, "colours.pal", true,
          {refused(0, header), refused(13, header), refused(14, info), refused(53, info),
           refused(54, table), refused(566, table), refused(1077, table), accepted(1078, colours),
           accepted(1200, colours), accepted(1334, colours)});
}

#endif

#ifdef TUNEPRESS_BIN
// Header 0x00-0x3F (identifier, version 1.50 at 0x08, data offset at 0x34),
// then 50 9F | 61 DF 02 | 62 | 50 3F | 66. Bytes past the end of the file
// read as 0: a command cut inside its operands takes zeros for them, and a
// file that ends before its command stream still has its first command read
// there, as the zero byte.
TEST(Truncation, VgmCutAnywhereGivesACompleteStream) {
  const std::string tune =
      robustness::vgm(bytes({0x50, 0x9F, 0x61, 0xDF, 0x02, 0x62, 0x50, 0x3F, 0x66}));
  const char* notVgm = "Not a VGM file :%s\n";
  const std::string empty = bytes({0x00, 0x00, 0x60});
  // A stream without a write is warned of after the notes.
  const std::string silence = "no command of the tune writes the sound generator: the stream is silence\n";
  auto summary = [](int vgm, int sn7) {
    return "vgm = " + std::to_string(vgm) + ", sn7 = " + std::to_string(sn7) + "\n";
  };
  runCuts(
      TUNEPRESS_BIN, tune, "tune.sn7", false,
      {refused(0, notVgm), refused(3, notVgm), accepted(4, empty, "[IGNORE 0x00]," + silence + summary(4, 3)),
       accepted(0x20, empty, "[IGNORE 0x00]," + silence + summary(0x20, 3)),
       accepted(0x38, empty, "[IGNORE 0x00]," + silence + summary(0x38, 3)),
       accepted(0x40, empty, "[IGNORE 0x00]," + silence + summary(0x40, 3)),
       // 0x50 without its value: the value reads as 0.
       accepted(0x41, bytes({0x00, 0x00, 0x00, 0x60}), summary(0x41, 4)),
       // 0x61 without its count: a wait of 0 samples emits nothing.
       accepted(0x43, bytes({0x00, 0x00, 0x9F, 0x60}), summary(0x43, 4)),
       // 0x61 with the low byte only: 223 samples, less than a frame, and
       // dropped at the end.
       accepted(0x44, bytes({0x00, 0x00, 0x9F, 0x60}), summary(0x44, 4)),
       // 735 samples, one frame, made a wait code before the frame wait's.
       accepted(0x46, bytes({0x00, 0x00, 0x9F, 0x40, 0x40, 0x60}), "0/5 " + summary(0x46, 6)),
       accepted(0x48, bytes({0x00, 0x00, 0x9F, 0x40, 0x40, 0x3F, 0x60}), "0/5 " + summary(0x48, 7)),
       accepted(0x49, bytes({0x00, 0x00, 0x9F, 0x40, 0x40, 0x3F, 0x60}),
                "0/5 " + summary(0x49, 7))});
}

TEST(Truncation, VgzCutAnywhereRefused) {
  // gzip: a 10-byte header, the deflate data, an 8-byte trailer (CRC, size).
  const std::string tune =
      robustness::vgm(bytes({0x50, 0x9F, 0x61, 0xDF, 0x02, 0x62, 0x50, 0x3F, 0x66}));
  const std::string packed = robustness::gzipped(tune);
  ASSERT_GT(packed.size(), 20u);
  const char* inflate = "Cannot inflate :%s\n";
  runCuts(TUNEPRESS_BIN, packed, "tune.sn7", false,
          {refused(1, "Not a VGM file :%s\n"), refused(2, inflate), refused(9, inflate),
           refused(10, inflate), refused(packed.size() / 2, inflate),
           refused(packed.size() - 8, inflate), refused(packed.size() - 4, inflate),
           refused(packed.size() - 1, inflate),
           accepted(packed.size(), bytes({0x00, 0x00, 0x9F, 0x40, 0x40, 0x3F, 0x60}),
                    "0/5 vgm = 73, sn7 = 7\n")});
}
#endif

#ifdef CELLSWAP_BIN
// No header: an entry cut in half is dropped, the entries before it are
// converted (low byte, then 0x01 plus the flips).
TEST(Truncation, NameTableOddLengthDropsTheHalfEntry) {
  const std::string map = bytes({0x00, 0x05, 0x18, 0xFF, 0xE7});
  runCuts(CELLSWAP_BIN, map, "map.bin", false,
          {accepted(0, "", ""), accepted(1, "", ""), accepted(3, bytes({0x05, 0x01}), ""),
           accepted(5, bytes({0x05, 0x01, 0xFF, 0x07}), "")});
}
#endif

}  // namespace
