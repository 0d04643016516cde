// An input that never ends (/dev/zero) is read no further than its format
// allows and refused with the program's message, never by running out of
// memory or filling the disk.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "robustness.hpp"

namespace {

// One run of a program with /dev/zero among its inputs. A row gives the arguments and the exact
// text the program must print when it refuses.
struct Endless {
  std::string label;
  std::string binary;
  std::vector<std::string> args;  // {DIR} is a fresh folder
  std::string message;            // on standard error, or standard output
  bool onStderr;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing row, not
// the raw bytes of the struct.
void PrintTo(const Endless& e, std::ostream* out) { *out << e.label; }

// Each program's rows are compiled in only when its _BIN macro is defined, so a program that is
// not built adds no tests.
std::vector<Endless> endlessCases() {
  std::vector<Endless> cases;
  // What tilemap and spritecut say of a file that is no picture.
  const std::string notPicture = ": neither a bitmap nor a PNG\n";
  (void)notPicture;
#ifdef TILECUT_BIN
  cases.push_back({"tilecut", TILECUT_BIN, {"/dev/zero", "{DIR}/out.ptn"},
                   "Incorrect or non-supported format: /dev/zero\n", true});
#endif
#ifdef TILEMAP_BIN
  cases.push_back({"tilemap_image", TILEMAP_BIN, {"/dev/zero", "{DIR}/t", "{DIR}/m"},
                   "tilemap: /dev/zero" + notPicture, true});
  // The picture here is a good one, so the refusal can only come from the tileset. The limit in
  // the message is 512 tiles of 32 bytes, 16384 bytes.
  cases.push_back({"tilemap_tileset", TILEMAP_BIN,
                   {"--tileset=/dev/zero", "{DIR}/image.bmp", "{DIR}/t", "{DIR}/m"},
                   "tilemap: /dev/zero: longer than 16384 bytes, the 512 tiles the video memory holds\n",
                   true});
  cases.push_back({"tilemap_mask", TILEMAP_BIN,
                   {"--priority-mask=/dev/zero", "{DIR}/image.bmp", "{DIR}/t", "{DIR}/m"},
                   "tilemap: /dev/zero" + notPicture, true});
#endif
#ifdef SPRITECUT_BIN
  cases.push_back({"spritecut", SPRITECUT_BIN, {"/dev/zero", "{DIR}/t", "{DIR}/f"},
                   "spritecut: /dev/zero" + notPicture, true});
#endif
#ifdef TUNEPRESS_BIN
  cases.push_back({"tunepress", TUNEPRESS_BIN, {"/dev/zero", "{DIR}/out.sn7"},
                   "Not a VGM file :/dev/zero\n", false});
#endif
#ifdef CELLSWAP_BIN
  cases.push_back({"cellswap", CELLSWAP_BIN, {"/dev/zero", "{DIR}/out.bin"},
                   "The map is too large :/dev/zero\n", false});
#endif
#ifdef SMSPLAY_BIN
  cases.push_back({"smsplay", SMSPLAY_BIN, {"--rom", "{DIR}/out.sms", "/dev/zero"},
                   "smsplay: too long for a cartridge (over 1015808 bytes, at most 1015808): /dev/zero\n",
                   true});
#endif
  return cases;
}

std::vector<std::string> namesIn(const runner::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class EndlessInput : public testing::TestWithParam<Endless> {};

TEST_P(EndlessInput, RefusedWithNothingWritten) {
  runner::TempDir dir;
  // Written for every row, even those that never name it, so that one expected listing fits them
  // all.
  runner::writeFile(dir.file("image.bmp"), robustness::bitmap(16, 16));
  std::vector<std::string> args;
  for (std::string a : GetParam().args) {
    // Replaces the first {DIR} only, 5 being its length: "{DIR}/t" becomes the folder's path and
    // "/t", while "/dev/zero" stays as it is.
    const size_t at = a.find("{DIR}");
    if (at != std::string::npos) a.replace(at, 5, dir.path().string());
    args.push_back(a);
  }
  const runner::Result r = runner::run(GetParam().binary, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(GetParam().onStderr ? r.err : r.out, GetParam().message);
  // Catches a partial output as well as a leftover temporary file, since names starting with a dot
  // are listed too.
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{"image.bmp"});
}

// The label ends the test's name, as in
// EveryProgram/EndlessInput.RefusedWithNothingWritten/tilemap_mask, so labels must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryProgram, EndlessInput, testing::ValuesIn(endlessCases()),
                         [](const testing::TestParamInfo<Endless>& info) { return info.param.label; });

}  // namespace
