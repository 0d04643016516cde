// An output path that names the image itself, by any spelling or link, is
// refused before the image is read, and the picture is left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap_maker.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

namespace fs = std::filesystem;

struct SameFileCase {
  const char* name;
  const char* imageName;  // its suffix picks the output kind
  // The output path for the image at `image`, made in `dir` if need be.
  std::string (*outputFor)(const runner::TempDir& dir, const std::string& image);
};

std::string samePath(const runner::TempDir&, const std::string& image) { return image; }

std::string throughDot(const runner::TempDir& dir, const std::string& image) {
  return (dir.path() / "." / fs::path(image).filename()).string();
}

std::string hardLink(const runner::TempDir& dir, const std::string& image) {
  const std::string link = dir.file("linked" + fs::path(image).extension().string());
  fs::create_hard_link(image, link);
  return link;
}

std::string symbolicLink(const runner::TempDir& dir, const std::string& image) {
  const std::string link = dir.file("symlink" + fs::path(image).extension().string());
  fs::create_symlink(image, link);
  return link;
}

class SameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, OutputThatIsTheImageRefusedAndImageKept) {
  runner::TempDir dir;
  const std::string image = dir.file(GetParam().imageName);
  const std::string picture =
      bmpFile(paint(16, 8, [](int32_t x, int32_t y) { return x + y; }));
  runner::writeFile(image, picture);
  const std::string output = GetParam().outputFor(dir, image);
  const runner::Result r = runner::run(tilecut, {image, output});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Input and output are the same file: " + output + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(runner::readFile(image), picture);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameFile,
    testing::Values(SameFileCase{"PatternsSamePath", "in.bmp", samePath},
                    SameFileCase{"PaletteSamePath", "in.pal", samePath},
                    SameFileCase{"PatternsThroughDot", "in.bmp", throughDot},
                    SameFileCase{"PaletteThroughDot", "in.pal", throughDot},
                    SameFileCase{"PatternsHardLink", "in.bmp", hardLink},
                    SameFileCase{"PaletteHardLink", "in.pal", hardLink},
                    SameFileCase{"PatternsSymbolicLink", "in.bmp", symbolicLink},
                    SameFileCase{"PaletteSymbolicLink", "in.pal", symbolicLink}),
    [](const testing::TestParamInfo<SameFileCase>& info) {
      return std::string(info.param.name);
    });

// A copy of the image is another file: converted as usual.
TEST(SameFile, CopyOfTheImageIsAnotherFile) {
  runner::TempDir dir;
  const std::string picture =
      bmpFile(paint(8, 8, [](int32_t x, int32_t) { return x; }));
  runner::writeFile(dir.file("in.bmp"), picture);
  runner::writeFile(dir.file("copy.bmp"), picture);
  const runner::Result r =
      runner::run(tilecut, {dir.file("in.bmp"), dir.file("copy.bmp")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(runner::readFile(dir.file("copy.bmp")).size(), 32u);
}

// The image that cannot be opened is reported first, as before.
TEST(SameFile, MissingImageReportedAsMissing) {
  runner::TempDir dir;
  const std::string missing = dir.file("missing.bmp");
  const runner::Result r = runner::run(tilecut, {missing, missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot open BMP file: " + missing + "\n");
}

}  // namespace
}  // namespace bmptest
