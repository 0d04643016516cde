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
  std::string path;
  int32_t width;
  int32_t height;
};

// NAME.rgb: 256 entries of red, green, blue.
std::vector<uint32_t> rgbFile(const std::string& path) {
  const std::string bytes = runner::readFile(path);
  std::vector<uint32_t> colors;
  for (size_t n = 0; n + 2 < bytes.size(); n += 3) {
    colors.push_back(uint32_t(uint8_t(bytes[n])) << 16 |
                     uint32_t(uint8_t(bytes[n + 1])) << 8 | uint8_t(bytes[n + 2]));
  }
  return colors;
}

std::vector<uint8_t> indicesFile(const std::string& path) {
  const std::string bytes = runner::readFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Outcome convertFixture(const runner::TempDir& dir, const std::string& path,
                   const std::string& outName,
                   const std::vector<std::string>& heights = {}) {
  std::vector<std::string> args{path, dir.file(outName)};
  args.insert(args.end(), heights.begin(), heights.end());
  Outcome run{runner::run(tilecut, args), "", false};
  run.outputExists = runner::exists(dir.file(outName));
  if (run.outputExists) run.output = runner::readFile(dir.file(outName));
  return run;
}

class SavedBitmap : public testing::TestWithParam<Saved> {};

TEST_P(SavedBitmap, PatternsMatchListedIndices) {
  const Saved& s = GetParam();
  const std::string path = runner::fixture(s.path);
  const std::vector<uint8_t> indices = indicesFile(path + ".indices");
  ASSERT_EQ(indices.size(), size_t(s.width) * size_t(s.height));
  runner::TempDir dir;
  const std::vector<std::vector<std::string>> heightLists = {
      {}, {"16"}, {"8", "16"}, {"24"}};
  for (const auto& heights : heightLists) {
    const Outcome run = convertFixture(dir, path, "out.ptn", heights);
    expectSuccess(run);
    std::vector<int64_t> bands;
    for (const std::string& h : heights) bands.push_back(std::stoll(h));
    EXPECT_EQ(run.output, expectedPatterns(s.width, s.height, indices, bands))
        << "heights " << testing::PrintToString(heights);
  }
}

TEST_P(SavedBitmap, PaletteMatchesListedColors) {
  const std::string path = runner::fixture(GetParam().path);
  runner::TempDir dir;
  const Outcome run = convertFixture(dir, path, "out.pal");
  expectSuccess(run);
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
      std::string name = info.param.path.substr(8);
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A sprite sheet from a Master System project, read here straight from the
// bitmap's own bytes: pixel rows bottom first at offset 1078.
TEST(RealBitmap, SpriteSheetPatternsAndPalette) {
  const std::string path = runner::fixture("real/image/smslinux_sprites_8bpp.bmp");
  const std::string file = runner::readFile(path);
  ASSERT_EQ(file.size(), 1078u + 64 * 64);
  std::vector<uint8_t> indices;
  for (int y = 0; y < 64; ++y) {
    const size_t row = 1078 + size_t(63 - y) * 64;
    indices.insert(indices.end(), file.begin() + long(row), file.begin() + long(row + 64));
  }
  std::vector<uint32_t> colors;
  for (size_t n = 0; n < 256; ++n) {
    const size_t at = 54 + 4 * n;
    colors.push_back(uint32_t(uint8_t(file[at + 2])) << 16 |
                     uint32_t(uint8_t(file[at + 1])) << 8 | uint8_t(file[at]));
  }
  runner::TempDir dir;
  for (const auto& heights : std::vector<std::vector<std::string>>{{}, {"16"}}) {
    const Outcome run = convertFixture(dir, path, "out.ptn", heights);
    expectSuccess(run);
    std::vector<int64_t> bands;
    for (const std::string& h : heights) bands.push_back(std::stoll(h));
    EXPECT_EQ(run.output, expectedPatterns(64, 64, indices, bands));
  }
  const Outcome pal = convertFixture(dir, path, "out.pal");
  expectSuccess(pal);
  EXPECT_EQ(runner::hex(pal.output), runner::hex(expectedPalette(colors)));
}

class RefusedBitmap : public testing::TestWithParam<std::string> {};

TEST_P(RefusedBitmap, IsNotSupported) {
  const std::string path = runner::fixture(GetParam());
  for (const char* outName : {"out.ptn", "out.pal"}) {
    runner::TempDir dir;
    runner::writeFile(dir.file(outName), earlierOutput);
    const Outcome run = convertFixture(dir, path, outName);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "Incorrect or non-supported format: " + path + "\n");
    EXPECT_EQ(run.output, earlierOutput);
  }
}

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
