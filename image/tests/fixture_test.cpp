// Bitmaps saved by image editors and libraries, converted end to end and
// checked against the indices and colours listed beside them; and bitmaps
// of kinds the reader does not take.
#include <gtest/gtest.h>

#include "bitmap_maker.hpp"
#include "reference.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

struct Saved {
  // Relative to the fixture directory. The expected values lie beside the bitmap, under the same
  // path with .indices and .rgb added.
  std::string path;
  int32_t width;
  int32_t height;
};

// NAME.rgb: 256 entries of red, green, blue.
std::vector<uint32_t> rgbFile(const std::string& path) {
  const std::string bytes = runner::readFile(path);
  std::vector<uint32_t> colors;
  // Testing n + 2 keeps all three reads inside the string; one or two bytes left over at the end
  // are ignored.
  for (size_t n = 0; n + 2 < bytes.size(); n += 3) {
    // Each char goes through uint8_t first: where char is signed, 0xFF would otherwise widen to a
    // negative number and spoil the channels above it. The result is 0xRRGGBB.
    colors.push_back(uint32_t(uint8_t(bytes[n])) << 16 |
                     uint32_t(uint8_t(bytes[n + 1])) << 8 | uint8_t(bytes[n + 2]));
  }
  return colors;
}

std::vector<uint8_t> indicesFile(const std::string& path) {
  // One byte for each pixel, top row first, the order in which expectedPatterns is given its
  // indices throughout these tests.
  const std::string bytes = runner::readFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Outcome convertFixture(const runner::TempDir& dir, const std::string& path,
                   const std::string& outName,
                   const std::vector<std::string>& heights = {}) {
  // The bitmap is read where it lies and only the output goes into dir. The order is the program's
  // own: image, output, heights.
  std::vector<std::string> args{path, dir.file(outName)};
  args.insert(args.end(), heights.begin(), heights.end());
  Outcome run{runner::run(tilecut, args), "", false};
  run.outputExists = runner::exists(dir.file(outName));
  // The output is read before returning, so the caller can compare it after dir is gone. With no
  // file it stays empty and outputExists stays false.
  if (run.outputExists) run.output = runner::readFile(dir.file(outName));
  return run;
}

class SavedBitmap : public testing::TestWithParam<Saved> {};

TEST_P(SavedBitmap, PatternsMatchListedIndices) {
  SKIP_WITHOUT_FIXTURES();
  const Saved& s = GetParam();
  const std::string path = runner::fixture(s.path);
  const std::vector<uint8_t> indices = indicesFile(path + ".indices");
  // Ends the test if the list and the stated size disagree, since both go into the expected
  // patterns.
  ASSERT_EQ(indices.size(), size_t(s.width) * size_t(s.height));
  runner::TempDir dir;
  // No height means bands of 8. The others cover a band cut at the bottom (16 on 24 rows), a last
  // height that repeats (8, 16 on 48 rows gives 8, 16, 16, 8) and a band of three tile rows.
  const std::vector<std::vector<std::string>> heightLists = {
      {}, {"16"}, {"8", "16"}, {"24"}};
  for (const auto& heights : heightLists) {
    // Each run writes the same out.ptn, so from the second one on the program has to replace an
    // existing file.
    const Outcome run = convertFixture(dir, path, "out.ptn", heights);
    expectSuccess(run);
    std::vector<int64_t> bands;
    for (const std::string& h : heights) bands.push_back(std::stoll(h));
    EXPECT_EQ(run.output, expectedPatterns(s.width, s.height, indices, bands))
        << "heights " << testing::PrintToString(heights);
  }
}

TEST_P(SavedBitmap, PaletteMatchesListedColors) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture(GetParam().path);
  runner::TempDir dir;
  const Outcome run = convertFixture(dir, path, "out.pal");
  expectSuccess(run);
  // The expected bytes come from the .rgb list alone, so the bitmap's colour table is never
  // decoded by the test itself.
  EXPECT_EQ(runner::hex(run.output),
            runner::hex(expectedPalette(rgbFile(path + ".rgb"))));
}

INSTANTIATE_TEST_SUITE_P(
    Interop, SavedBitmap,
    testing::Values(
        Saved{"interop/p16x24__pil_bmp.bmp", 16, 24},
        Saved{"interop/p64x48__pil_bmp.bmp", 64, 48},
        Saved{"interop/p256x192__pil_bmp.bmp", 256, 192},
        Saved{"interop/p32x32all256__pil_bmp.bmp", 32, 32},
        Saved{"interop/p16x24__im_bmp3_compress_none.bmp", 16, 24},
        Saved{"interop/p64x48__im_bmp3_compress_none.bmp", 64, 48},
        Saved{"interop/p256x192__im_bmp3_compress_none.bmp", 256, 192},
        Saved{"interop/p32x32all256__im_bmp3_compress_none.bmp", 32, 32}),
    [](const testing::TestParamInfo<Saved>& info) {
      // Drops the 8 characters of "interop/", so every path in this table must begin with that.
      // What remains has its dots changed, since a test name may hold only letters, digits and
      // underscores: p16x24__pil_bmp.bmp ends in _bmp.
      std::string name = info.param.path.substr(8);
      for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can have; hence the cast.
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A bitmap of the kind tilecut takes, read here straight from its own
// bytes: colour table at 54, pixel rows bottom first at offset 1078.
struct Decoded {
  std::vector<uint8_t> indices;  // top row first
  std::vector<uint32_t> colors;
};

Decoded decodeBitmap(const std::string& file, int32_t width, int32_t height) {
  Decoded d;
  for (int32_t y = 0; y < height; ++y) {
    // The top row is stored last: for 64 x 64, y = 0 starts at 1078 + 63 * 64 = 5110. Rows follow
    // each other without padding, which holds only for widths that are a multiple of 4. The caller
    // must have checked the file size.
    const size_t row = 1078 + size_t(height - 1 - y) * size_t(width);
    d.indices.insert(d.indices.end(), file.begin() + long(row),
                     file.begin() + long(row + size_t(width)));
  }
  for (size_t n = 0; n < 256; ++n) {
    // An entry is blue, green, red and a reserved byte, which is skipped. It is turned round here
    // into 0xRRGGBB.
    const size_t at = 54 + 4 * n;
    d.colors.push_back(uint32_t(uint8_t(file[at + 2])) << 16 |
                       uint32_t(uint8_t(file[at + 1])) << 8 | uint8_t(file[at]));
  }
  return d;
}

struct Sheet {
  const char* name;
  // A complete path, unlike the one in Saved, because the sample does not lie among the fixtures.
  std::string path;
  int32_t width;
  int32_t height;
  // Stated by hand, so the point where the palette ends is checked against more than
  // expectedPalette.
  size_t paletteLength;
};

class SpriteSheet : public testing::TestWithParam<Sheet> {};

TEST_P(SpriteSheet, PatternsAndPaletteFromItsOwnBytes) {
  const Sheet& s = GetParam();
  // Skips only when the path begins with the fixture directory, so the project's sample is tested
  // even where there are no fixtures.
  if (s.path.rfind(runner::fixture(""), 0) == 0) SKIP_WITHOUT_FIXTURES();
  const std::string file = runner::readFile(s.path);
  // The exact size, 1078 + 4096 = 5174 for 64 x 64, keeps the reads in decodeBitmap inside the
  // file and shows that no row is padded.
  ASSERT_EQ(file.size(), 1078u + size_t(s.width) * size_t(s.height));
  const Decoded d = decodeBitmap(file, s.width, s.height);
  runner::TempDir dir;
  for (const auto& heights : std::vector<std::vector<std::string>>{{}, {"16"}}) {
    const Outcome run = convertFixture(dir, s.path, "out.ptn", heights);
    expectSuccess(run);
    std::vector<int64_t> bands;
    for (const std::string& h : heights) bands.push_back(std::stoll(h));
    EXPECT_EQ(run.output, expectedPatterns(s.width, s.height, d.indices, bands));
  }
  const Outcome pal = convertFixture(dir, s.path, "out.pal");
  expectSuccess(pal);
  EXPECT_EQ(pal.output.size(), s.paletteLength);
  EXPECT_EQ(runner::hex(pal.output), runner::hex(expectedPalette(d.colors)));
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SpriteSheet,
    testing::Values(
        // From a Master System project's sources: 9 colours in use, entries
        // 16 on black (with 0xFF in every reserved byte), so 16 bytes.
        Sheet{"RealSprites",
              runner::fixture("real/image/smslinux_sprites_8bpp.bmp"), 64, 64,
              16},
        // The project's own sample, in 16 colours.
        Sheet{"ProjectSample", std::string(TILECUT_SAMPLES_DIR) + "/sprites.bmp",
              32, 16, 16}),
    [](const testing::TestParamInfo<Sheet>& info) {
      return std::string(info.param.name);
    });

class RefusedBitmap : public testing::TestWithParam<std::string> {};

TEST_P(RefusedBitmap, IsNotSupported) {
  SKIP_WITHOUT_FIXTURES();
  const std::string path = runner::fixture(GetParam());
  for (const char* outName : {"out.ptn", "out.pal"}) {
    runner::TempDir dir;
    // Written before the run, so that the last check can show a refusal leaves an existing output
    // byte for byte as it was.
    runner::writeFile(dir.file(outName), earlierOutput);
    const Outcome run = convertFixture(dir, path, outName);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "Incorrect or non-supported format: " + path + "\n");
    EXPECT_EQ(run.output, earlierOutput);
  }
}

// With no name function the tests are numbered by position, so a path added in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedBitmap,
    testing::Values(
        "real/image/smslinux_moon_4bpp.bmp",            // 4 bits per pixel
        "real/image/smslinux_idle_4bpp_v4.bmp",         // 4 bits, 108-byte header
        "real/image/smslinux_font_tiles_1bpp.bmp",      // 1 bit per pixel
        "real/image/smslinux_gotris_small_24bpp.bmp",   // 24 bits per pixel
        "real/image/smslinux_idle_org_8bpp_clrused0.bmp",  // colours used 0
        "interop/p16x24__netpbm_ppmtobmp_bpp8.bmp",     // colours used 0
        "interop/p16x24__netpbm_ppmtobmp_default.bmp",  // 4 bits per pixel
        "interop/p16x24__netpbm_ppmtobmp_os2.bmp",      // 12-byte header
        "interop/p16x24__im_bmp3.bmp",                  // run-length coded
        "interop/p16x24__im_bmp.bmp",                   // 124-byte header
        "interop/p32x16pal4__pil_bmp.bmp"));            // 4-entry colour table

}  // namespace
}  // namespace bmptest
