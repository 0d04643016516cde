// The bitmap reader: header rules in file order, short files, pixel data
// that does not fit the file, and the sizes at the edges.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "bitmap_maker.hpp"
#include "reference.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

const char badFormat[] = "Incorrect or non-supported format: %s\n";
const char notEights[] = "Width or height is not n * 8 pixels: %s\n";
const char noFileHeader[] = "Cannot read file header from BMP file: %s\n";
const char noInfoHeader[] = "Cannot read info header from BMP file: %s\n";
const char noColorTable[] = "Cannot read color table from BMP file: %s\n";
const char noPixels[] = "Cannot read from BMP file: %s\n";

// Fills the input path into a message. The message must hold a %s: without one, find gives npos
// and replace throws.
std::string withPath(const char* message, const std::string& path) {
  std::string text = message;
  text.replace(text.find("%s"), 2, path);
  return text;
}

// Each row starts 3 higher than the one above, so misplaced rows show in the output, and the
// indices stay at 63 or below. The 256 colours differ from one another: 0x404040 up to 0x40413F.
Picture stripes(int32_t width, int32_t height) {
  Picture p = paint(width, height, [](int32_t x, int32_t y) {
    return (x + 3 * y) & 0x3F;
  });
  for (uint32_t n = 0; n < 256; ++n) p.colors.push_back(0x404040 + n);
  return p;
}

// One fault: change spoils a valid file in place, and message is the text, with %s for the path,
// that the refusal must carry.
struct HeaderCase {
  const char* name;
  std::function<void(std::string&)> change;
  const char* message;
};

class BitmapHeader
    : public testing::TestWithParam<std::tuple<HeaderCase, const char*>> {};

// Every fault is refused the same way for patterns and for a palette.
TEST_P(BitmapHeader, FaultRefusedWithItsMessage) {
  const HeaderCase& c = std::get<0>(GetParam());
  runner::TempDir dir;
  std::string file = bmpFile(stripes(16, 16));
  c.change(file);
  const Outcome run = convert(dir, file, std::get<1>(GetParam()), {}, true);
  expectRefusal(run, withPath(c.message, dir.file("in.bmp")));
}

// Returns the edit rather than making it, since the file does not exist until the test runs; the
// arguments are captured by value because they are gone by then.
auto set16(size_t at, unsigned v) {
  return [=](std::string& f) { runner::putLe16(f, at, v); };
}
auto set32(size_t at, unsigned long v) {
  return [=](std::string& f) { runner::putLe32(f, at, v); };
}
auto cutTo(size_t length) {
  return [=](std::string& f) { f.resize(length); };
}
// Runs a before b, so a field is patched while its bytes are still there and the cut comes last.
auto both(std::function<void(std::string&)> a,
          std::function<void(std::string&)> b) {
  return [=](std::string& f) { a(f); b(f); };
}

// Each case starts from a good 16 x 16 file. The cuts that stand alone sit on a boundary or one
// byte short of it: 13 of the 14-byte file header, 53 of the 54 bytes both headers take, 14 for no
// information header at all. putLe16 stores the low byte first, so 0x4E42 spells BN and 0x424D
// spells MB. The cases with two faults fix which one is reported: a bad signature before a cut
// information header, and a bad height before a cut colour table.
const HeaderCase headerCases[] = {
    {"Empty", cutTo(0), noFileHeader},
    {"FileHeaderCut", cutTo(13), noFileHeader},
    {"SignatureWrong", set16(signatureAt, 0x4E42), badFormat},
    {"SignatureSwapped", set16(signatureAt, 0x424D), badFormat},
    {"Reserved1Set", set16(reserved1At, 1), badFormat},
    {"Reserved2Set", set16(reserved2At, 0x8000), badFormat},
    {"PixelOffset1077", set32(pixelOffsetAt, 1077), badFormat},
    {"PixelOffsetZero", set32(pixelOffsetAt, 0), badFormat},
    {"FileHeaderFaultBeforeCut", both(set16(signatureAt, 0), cutTo(20)),
     badFormat},
    {"InfoHeaderMissing", cutTo(14), noInfoHeader},
    {"InfoHeaderCut", cutTo(53), noInfoHeader},
    {"InfoHeader12", set32(headerSizeAt, 12), badFormat},
    {"InfoHeader108", set32(headerSizeAt, 108), badFormat},
    {"InfoHeader124", set32(headerSizeAt, 124), badFormat},
    {"WidthNegative", set32(widthAt, uint32_t(-16)), badFormat},
    {"TopDown", set32(heightAt, uint32_t(-16)), badFormat},
    {"TwoPlanes", set16(planesAt, 2), badFormat},
    {"FourBits", set16(bitsAt, 4), badFormat},
    {"TwentyFourBits", set16(bitsAt, 24), badFormat},
    {"RunLengthCompressed", set32(compressionAt, 1), badFormat},
    {"ColorsUsedZero", set32(colorsUsedAt, 0), badFormat},
    {"ColorsUsed16", set32(colorsUsedAt, 16), badFormat},
    {"ColorsUsed257", set32(colorsUsedAt, 257), badFormat},
    {"Width100", set32(widthAt, 100), notEights},
    {"Height12", set32(heightAt, 12), notEights},
    // The information header rules come before the size rule.
    {"OddWidthAndFourBits", both(set32(widthAt, 100), set16(bitsAt, 4)),
     badFormat},
    {"OddHeightAndCut", both(set32(heightAt, 9), cutTo(60)), notEights},
};

INSTANTIATE_TEST_SUITE_P(
    Faults, BitmapHeader,
    testing::Combine(testing::ValuesIn(headerCases),
                     testing::Values("out.ptn", "out.pal")),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the output path is turned
      // into a word; it must be there to keep the two runs of a case apart.
      return std::string(std::get<0>(info.param).name) +
             (std::string(std::get<1>(info.param)) == "out.pal" ? "Palette"
                                                                : "Patterns");
    });

TEST(BitmapFile, MissingFileRefused) {
  runner::TempDir dir;
  runner::writeFile(dir.file("out.ptn"), earlierOutput);
  const runner::Result r =
      runner::run(tilecut, {dir.file("none.bmp"), dir.file("out.ptn")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot open BMP file: " + dir.file("none.bmp") + "\n");
  // A refused run must leave an output file from before untouched.
  EXPECT_EQ(runner::readFile(dir.file("out.ptn")), earlierOutput);
}

TEST(BitmapFile, PaletteNeedsWholeColorTable) {
  runner::TempDir dir;
  std::string file = bmpFile(stripes(8, 8));
  // 1,077 bytes: the table lacks its last byte.
  file.resize(headersAndTable - 1);
  expectRefusal(convert(dir, file, "out.pal", {}, true),
                withPath(noColorTable, dir.file("in.bmp")));
}

TEST(BitmapFile, PaletteNeedsNoPixelData) {
  runner::TempDir dir;
  const Picture p = stripes(8, 8);
  std::string file = bmpFile(p);
  // The file ends right after the table, so this passes only if making a palette asks for no
  // pixels.
  file.resize(headersAndTable);
  const Outcome run = convert(dir, file, "out.pal");
  expectSuccess(run);
  EXPECT_EQ(run.output, expectedPalette(p.colors));
}

TEST(BitmapFile, PatternsNeedAllPixelData) {
  runner::TempDir dir;
  std::string file = bmpFile(stripes(16, 16));
  file.pop_back();
  expectRefusal(convert(dir, file, "out.ptn", {}, true),
                withPath(noPixels, dir.file("in.bmp")));
}

TEST(BitmapFile, PixelDataFoundAtItsOffset) {
  runner::TempDir dir;
  const Picture p = stripes(16, 8);
  std::string file = bmpFile(p);
  // The filler moves the pixels from 1078 to 1578. Its byte 0x5A is 90, an index stripes does not
  // paint, so reading straight after the table would give different patterns.
  file.insert(headersAndTable, std::string(500, '\x5A'));
  runner::putLe32(file, pixelOffsetAt, headersAndTable + 500);
  const Outcome run = convert(dir, file, "out.ptn");
  expectSuccess(run);
  EXPECT_EQ(run.output, expectedPatterns(16, 8, p.indices, {}));
}

TEST(BitmapFile, PixelOffsetPastEndRefused) {
  runner::TempDir dir;
  std::string file = bmpFile(stripes(8, 8));
  // This is 4294967280, which would be -16 in a signed 32-bit number and so seem to lie before the
  // end.
  runner::putLe32(file, pixelOffsetAt, 0xFFFFFFF0u);
  expectRefusal(convert(dir, file, "out.ptn", {}, true),
                withPath(noPixels, dir.file("in.bmp")));
}

// A 54-byte header promising 2147483640 x 2147483640 pixels: refused from
// the file's length at once. Had the program tried to allocate that much it
// would have ended without this message.
TEST(BitmapFile, ForgedHugeSizeRefusedBeforeAllocating) {
  // All are multiples of 8, so the size rule lets them through to the pixel check. The products
  // overflow 32 bits: 65536 x 65536 leaves 0, and 2147483640 squared leaves 64, exactly the pixel
  // bytes this 8 x 8 file holds, so a 32-bit product would take the file as complete.
  for (const auto& size : {std::pair<uint32_t, uint32_t>{2147483640, 2147483640},
                          {65536, 65536},
                          {8, 2147483640}}) {
    runner::TempDir dir;
    std::string file = bmpFile(stripes(8, 8));
    runner::putLe32(file, widthAt, size.first);
    runner::putLe32(file, heightAt, size.second);
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = convert(dir, file, "out.ptn", {}, true);
    const auto took = std::chrono::steady_clock::now() - start;
    expectRefusal(run, withPath(noPixels, dir.file("in.bmp")));
    EXPECT_LT(took, std::chrono::seconds(5)) << size.first << "x" << size.second;
  }
}

struct EmptyCase {
  uint32_t width;
  uint32_t height;
};

class EmptyImage : public testing::TestWithParam<EmptyCase> {};

// No pixels at all: an empty pattern file, also for a header claiming a
// huge height over a width of 0.
TEST_P(EmptyImage, GivesEmptyPatternFile) {
  runner::TempDir dir;
  // The file is headers and table alone, 1,078 bytes; only the size fields change from case to
  // case.
  std::string file = bmpFile(stripes(0, 0));
  runner::putLe32(file, widthAt, GetParam().width);
  runner::putLe32(file, heightAt, GetParam().height);
  const Outcome run = convert(dir, file, "out.ptn", {}, true);
  expectSuccess(run);
  EXPECT_TRUE(run.outputExists);
  EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyImage,
                         testing::Values(EmptyCase{0, 0}, EmptyCase{0, 8},
                                         EmptyCase{64, 0},
                                         EmptyCase{0, 2147483640},
                                         EmptyCase{2147483640, 0}));

TEST(BitmapFile, EmptyImageWithNoPixelDataAtAll) {
  runner::TempDir dir;
  std::string file = bmpFile(stripes(0, 0));
  file.resize(54);  // ends before the colour table; no pixel is read
  const Outcome run = convert(dir, file, "out.ptn", {"x"});
  expectSuccess(run);
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace bmptest
