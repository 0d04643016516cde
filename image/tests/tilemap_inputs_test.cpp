// Inputs tilemap refuses, each with one line naming the file: the picture
// and the mask are read by the shared picture reader (the kinds it reads
// and refuses: tilemap_kinds_test.cpp), the tileset as whole tiles.
#include <filesystem>

#include "bitmap_maker.hpp"
#include "png_writer.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

namespace fs = std::filesystem;
using bmptest::Field;

// Sixteen by eight pixels, one byte each: 14 bytes of file header, 40 of information header and
// 256 * 4 of colour table, so the pixels start at 1078 and take 128 bytes. The cuts and offsets
// below count on this layout.
std::string goodBitmap() {
  return bmptest::bmpFile(bmptest::paint(16, 8, [](int32_t x, int32_t y) { return (x + y) % 16; }));
}

// `file` is a copy, so a row can damage one two-byte field of a fresh good bitmap and leave the
// rest intact.
std::string withField16(std::string file, size_t at, unsigned value) {
  runner::putLe16(file, at, value);
  return file;
}

std::string withField32(std::string file, size_t at, unsigned long value) {
  runner::putLe32(file, at, value);
  return file;
}

// 128 samples are 16 * 8 pixels, and index 3 is the last of the four colours that the twelve
// palette bytes hold.
std::string goodPng() {
  pngtest::Picture p;
  p.width = 16;
  p.height = 8;
  p.samples.assign(128, 3);
  p.plte = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  return pngtest::encode(p);
}

// The height is left at Picture's default, and the 12 * 8 samples count on that being 8. The width
// alone is then at fault, 12 being 8 + 4.
std::string pngTwelveWide() {
  pngtest::Picture p;
  p.width = 12;
  p.samples.assign(12 * 8, 1);
  p.plte = {1, 2, 3, 4, 5, 6};
  return pngtest::encode(p);
}

// `reason` is the part of the message after the program's name and the image's path, which the
// test puts in front.
struct BadInput {
  const char* name;
  std::string bytes;  // the image's
  bool palette;       // run with --palette
  std::string reason;
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

class RefusedImage : public testing::TestWithParam<BadInput> {};

TEST_P(RefusedImage, OneLineNamingIt) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, GetParam().bytes, {}, GetParam().palette);
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + GetParam().reason);
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"image"});
}

// 13 bytes is one short of the file header, 40 falls in the information header (14 to 53), 500 in
// the colour table (54 to 1077), and 1178 leaves 100 of 128 pixel bytes. Offset 1077 is one too
// low. 0x4D43 is stored as "CM" instead of "BM". TwelveWide needs 96 of its 128 pixel bytes, so
// the width is what it is refused for. ForgedHugeSize claims 2^20 rows of 16 bytes, far beyond the
// file. Cutting 20 bytes off the PNG removes the 12-byte IEND chunk and part of the one before.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImage,
    testing::Values(
        BadInput{"Empty", "", false, "too short for a bitmap's file header"},
        BadInput{"ThirteenBytes", goodBitmap().substr(0, 13), false,
                 "too short for a bitmap's file header"},
        BadInput{"NoSignature", withField16(goodBitmap(), Field::signatureAt, 0x4D43), false,
                 "neither a bitmap nor a PNG"},
        BadInput{"PixelOffsetTooLow", withField32(goodBitmap(), Field::pixelOffsetAt, 1077),
                 false, "the bitmap's pixel data is said to start at byte 1077, inside its headers"},
        BadInput{"CutInInfoHeader", goodBitmap().substr(0, 40), false,
                 "cut short inside the bitmap's information header"},
        BadInput{"FourBitsWithAFullTable", withField16(goodBitmap(), Field::bitsAt, 4), false,
                 "the bitmap's colour table has 256 entries, more than its 16 indices"},
        BadInput{"Compressed", withField32(goodBitmap(), Field::compressionAt, 1), false,
                 "a run-length compressed bitmap (RLE8), which tilemap does not read; save it "
                 "uncompressed"},
        BadInput{"TwelveWide", withField32(goodBitmap(), Field::widthAt, 12), false,
                 "width or height is not a multiple of 8 pixels"},
        BadInput{"CutInColourTableForPalette", goodBitmap().substr(0, 500), true,
                 "cut short inside the bitmap's colour table"},
        // The table is read whatever the outputs: the picture's kind is told
        // by its pixels.
        BadInput{"CutInColourTableForTiles", goodBitmap().substr(0, 500), false,
                 "cut short inside the bitmap's colour table"},
        BadInput{"CutInPixels", goodBitmap().substr(0, 1078 + 100), true,
                 "the bitmap's pixel data runs past the end of the file"},
        BadInput{"ForgedHugeSize", withField32(goodBitmap(), Field::heightAt, 1u << 20), false,
                 "the bitmap's pixel data runs past the end of the file"},
        BadInput{"PngTwelveWide", pngTwelveWide(), false,
                 "width or height is not a multiple of 8 pixels"},
        BadInput{"PngBadChecksum", pngtest::withBadCrc(goodPng(), "IDAT"), false,
                 "damaged or cut-short PNG, or more than 16384 pixels on a side"},
        BadInput{"PngCutShort", goodPng().substr(0, goodPng().size() - 20), true,
                 "damaged or cut-short PNG, or more than 16384 pixels on a side"},
        BadInput{"PngWithoutPalette", pngtest::withoutChunk(goodPng(), "PLTE"), false,
                 "damaged or cut-short PNG, or more than 16384 pixels on a side"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(RefusedInputs, MissingImage) {
  runner::TempDir dir;
  const std::string missing = dir.file("missing.bmp");
  const runner::Result r = runner::run(tilemap, {missing, dir.file("t"), dir.file("m")});
  expectRefusal(r, "tilemap: " + missing + ": No such file or directory");
  EXPECT_TRUE(filesIn(dir).empty());
}

// On Linux a directory can be opened for reading and fails at the first read, so a read error has
// to be reported in the same form as a failed open.
TEST(RefusedInputs, FolderAsImage) {
  runner::TempDir dir;
  const runner::Result r = runner::run(tilemap, {dir.path().string(), dir.file("t"), dir.file("m")});
  expectRefusal(r, "tilemap: " + dir.path().string() + ": Is a directory");
  EXPECT_TRUE(filesIn(dir).empty());
}

// The image is good, so the message has to name the option's file and not the image. The "=" joins
// option and path into one argument.
TEST(RefusedInputs, MissingTilesetAndMask) {
  for (const char* option : {"--tileset=", "--priority-mask="}) {
    runner::TempDir dir;
    const std::string missing = dir.file("missing");
    const Outputs o = runOn(dir, goodBitmap(), {option + missing});
    expectRefusal(o.result, "tilemap: " + missing + ": No such file or directory");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"image"});
  }
}

// Same damage and same words as the Compressed row, but with the mask's path in front, since the
// image itself is good.
TEST(RefusedInputs, MaskReadLikeTheImage) {
  runner::TempDir dir;
  runner::writeFile(dir.file("mask.bmp"), withField32(goodBitmap(), Field::compressionAt, 1));
  const Outputs o = runOn(dir, goodBitmap(), {"--priority-mask", dir.file("mask.bmp")});
  expectRefusal(o.result, "tilemap: " + dir.file("mask.bmp") +
                              ": a run-length compressed bitmap (RLE8), which tilemap does not "
                              "read; save it uncompressed");
  // The extra parentheses keep the macro from splitting its arguments at the comma in the braces.
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"image", "mask.bmp"}));
}

// A bitmap cut after its colour table is read without pixels by tilecut's
// palette run; tilemap always needs the pixels.
TEST(RefusedInputs, PaletteRunStillNeedsPixels) {
  runner::TempDir dir;
  // 1078 bytes end exactly where the colour table does, so headers and table are whole and not one
  // pixel byte is left.
  const Outputs o = runOn(dir, goodBitmap().substr(0, 1078), {}, true);
  expectRefusal(o.result,
                "tilemap: " + dir.file("image") + ": the bitmap's pixel data runs past the end of the file");
}

}  // namespace
}  // namespace tilemaptest
