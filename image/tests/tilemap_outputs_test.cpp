// All or nothing: a failed run changes no output and leaves no temporary
// file; outputs that name each other or an input are refused; devices and
// pipes are written in place; a replaced file keeps its permission bits.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

namespace fs = std::filesystem;

const Cell A = lopsided(1);
const Cell B = lopsided(2);

Cell mixed() {
  Cell cell = A;
  cell[5] = 20;
  return cell;
}

std::string goodPicture() { return bitmapFile(pictureOf({A, B, across(A)}, 3)); }

const std::string goodTiles = patternOf(A) + patternOf(B);
const std::string goodMap = mapFile({0, 1, 0x200});

// tiles.bin, map.bin and palette.bin hold what an earlier run left.
void seedOutputs(const runner::TempDir& dir) {
  for (const char* name : {"tiles.bin", "map.bin", "palette.bin"}) {
    runner::writeFile(dir.file(name), earlier);
  }
}

void expectOutputsKept(const runner::TempDir& dir, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> names = {"image", "map.bin", "palette.bin", "tiles.bin"};
  names.insert(names.end(), extra.begin(), extra.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(filesIn(dir), names);
  for (const char* name : {"tiles.bin", "map.bin", "palette.bin"}) {
    EXPECT_EQ(runner::readFile(dir.file(name)), earlier) << name;
  }
}

// --- failures after the outputs were checked ---------------------------

struct LateFailure {
  const char* name;
  std::string image;
  std::vector<std::string> options;  // "@" stands for the folder
  std::string reason;                // after "tilemap: dir/image: "
};

void PrintTo(const LateFailure& c, std::ostream* out) { *out << c.name; }

class FailedRun : public testing::TestWithParam<LateFailure> {};

TEST_P(FailedRun, ChangesNoOutput) {
  runner::TempDir dir;
  seedOutputs(dir);
  std::vector<std::string> options;
  for (const std::string& o : GetParam().options) {
    options.push_back(o == "@" ? dir.path().string() : o);
  }
  const Outputs o = runOn(dir, GetParam().image, options, true);
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + GetParam().reason);
  expectOutputsKept(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRun,
    testing::Values(
        LateFailure{"NotAPicture", "hello", {}, "too short for a bitmap's file header"},
        LateFailure{"MixedCell", bitmapFile(pictureOf({A, mixed(), A, B}, 2)), {},
                    "the cell at x 8, y 0 mixes indices 0-15 and 16-31 (background and sprite "
                    "palettes)"},
        LateFailure{"TooManyTiles", goodPicture(), {"-m", "1"},
                    "too many tiles: 2 needed (base 0 + 0 from the tileset + 2 new), at most 1"}),
    [](const testing::TestParamInfo<LateFailure>& info) { return std::string(info.param.name); });

// A failed write to a device fails the run before any file is replaced.
TEST(FailedWrite, FullDeviceAsMapChangesNothingElse) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  const runner::Result r = runner::run(
      tilemap, {"-p", dir.file("palette.bin"), dir.file("image"), dir.file("tiles.bin"), "/dev/full"});
  expectRefusal(r, "tilemap: /dev/full: cannot write: No space left on device");
  expectOutputsKept(dir);
}

TEST(FailedWrite, FullDeviceAsTilesChangesNothingElse) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  const runner::Result r = runner::run(
      tilemap, {"-p", "/dev/full", dir.file("image"), dir.file("tiles.bin"), dir.file("map.bin")});
  expectRefusal(r, "tilemap: /dev/full: cannot write: No space left on device");
  expectOutputsKept(dir);
}

TEST(FailedWrite, MissingFolderRefusedFirst) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  const std::string nowhere = dir.file("no-such-folder/map.bin");
  const runner::Result r =
      runner::run(tilemap, {"-p", dir.file("palette.bin"), dir.file("image"), dir.file("tiles.bin"),
                            nowhere});
  expectRefusal(r, "tilemap: " + nowhere + ": No such file or directory");
  expectOutputsKept(dir);
}

TEST(FailedWrite, FolderAsOutputRefused) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  fs::create_directory(dir.file("sub"));
  const runner::Result r = runner::run(
      tilemap, {"-p", dir.file("palette.bin"), dir.file("image"), dir.file("sub"), dir.file("map.bin")});
  expectRefusal(r, "tilemap: " + dir.file("sub") + ": Is a directory");
  expectOutputsKept(dir, {"sub"});
}

// Permissions hold for tilemap run as a user without privileges: the tests'
// own user, or nobody when the tests run as root. The folder and everything
// in it are made that user's, so only the permission bits stand in its way.
void handOver(const runner::Unprivileged& user, const runner::TempDir& dir) {
  user.own(dir.path().string());
  for (const auto& entry : fs::directory_iterator(dir.path())) user.own(entry.path().string());
}

TEST(ReadOnly, ExistingOutputNotWritableRefusedNotReplaced) {
  const runner::Unprivileged user(tilemap);
  if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  fs::permissions(dir.file("map.bin"), fs::perms::owner_read | fs::perms::group_read);
  handOver(user, dir);
  const runner::Result r =
      user.run({"-p", dir.file("palette.bin"), dir.file("image"), dir.file("tiles.bin"),
                dir.file("map.bin")});
  expectRefusal(r, "tilemap: " + dir.file("map.bin") + ": Permission denied");
  expectOutputsKept(dir);
}

TEST(ReadOnly, WritableOutputInReadOnlyFolderRefused) {
  const runner::Unprivileged user(tilemap);
  if (!user.unavailable().empty()) GTEST_SKIP() << user.unavailable();
  runner::TempDir dir;
  const std::string locked = dir.file("locked");
  fs::create_directory(locked);
  runner::writeFile(locked + "/map.bin", earlier);
  runner::writeFile(dir.file("image"), goodPicture());
  handOver(user, dir);
  user.own(locked + "/map.bin");
  // The file may be written, but no file can be made beside it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const runner::Result r = user.run({dir.file("image"), dir.file("tiles.bin"), locked + "/map.bin"});
  fs::permissions(locked, fs::perms::owner_all);
  expectRefusal(r, "tilemap: " + locked + "/map.bin: cannot create a file in " +
                       fs::canonical(locked).string() + ": Permission denied");
  EXPECT_EQ(runner::readFile(locked + "/map.bin"), earlier);
  EXPECT_FALSE(runner::exists(dir.file("tiles.bin")));
}

// --- outputs that name each other or an input ----------------------------

struct Clash {
  const char* name;
  // Returns the options and operands after making any links in `dir`;
  // "T" "M" "P" are tiles.bin, map.bin and palette.bin there.
  std::vector<std::string> (*args)(const runner::TempDir& dir);
  std::string culprit;  // the path the message names, under dir
  std::string reason;   // after it; "@" stands for dir
};

void PrintTo(const Clash& c, std::ostream* out) { *out << c.name; }

std::string in(const runner::TempDir& dir, const std::string& name) { return dir.file(name); }

const Clash clashes[] = {
    {"MapIsTiles", [](const runner::TempDir& d) {
       return std::vector<std::string>{in(d, "image"), in(d, "tiles.bin"), in(d, "tiles.bin")};
     }, "tiles.bin", "the same file as the output @/tiles.bin"},
    {"MapIsTilesThroughDot", [](const runner::TempDir& d) {
       return std::vector<std::string>{in(d, "image"), in(d, "tiles.bin"), in(d, "./tiles.bin")};
     }, "./tiles.bin", "the same file as the output @/tiles.bin"},
    {"NewFilesNamedTwice", [](const runner::TempDir& d) {
       return std::vector<std::string>{in(d, "image"), in(d, "new.bin"), in(d, "sub/../new.bin")};
     }, "sub/../new.bin", "the same file as the output @/new.bin"},
    {"MapIsHardLinkToTiles", [](const runner::TempDir& d) {
       fs::create_hard_link(in(d, "tiles.bin"), in(d, "link.bin"));
       return std::vector<std::string>{in(d, "image"), in(d, "tiles.bin"), in(d, "link.bin")};
     }, "link.bin", "the same file as the output @/tiles.bin"},
    {"PaletteIsSymlinkToMap", [](const runner::TempDir& d) {
       fs::create_symlink(in(d, "map.bin"), in(d, "link.bin"));
       return std::vector<std::string>{"-p", in(d, "link.bin"), in(d, "image"), in(d, "tiles.bin"),
                                       in(d, "map.bin")};
     }, "link.bin", "the same file as the output @/map.bin"},
    {"TilesIsTheImage", [](const runner::TempDir& d) {
       return std::vector<std::string>{in(d, "image"), in(d, "./image"), in(d, "map.bin")};
     }, "./image", "the same file as the input @/image"},
    {"MapIsSymlinkToTheImage", [](const runner::TempDir& d) {
       fs::create_symlink("image", in(d, "link.bin"));
       return std::vector<std::string>{in(d, "image"), in(d, "tiles.bin"), in(d, "link.bin")};
     }, "link.bin", "the same file as the input @/image"},
    {"PaletteIsHardLinkToTheImage", [](const runner::TempDir& d) {
       fs::create_hard_link(in(d, "image"), in(d, "link.bin"));
       return std::vector<std::string>{"-p", in(d, "link.bin"), in(d, "image"), in(d, "tiles.bin"),
                                       in(d, "map.bin")};
     }, "link.bin", "the same file as the input @/image"},
    {"TilesIsTheTileset", [](const runner::TempDir& d) {
       runner::writeFile(in(d, "set.bin"), "");
       return std::vector<std::string>{"-s", in(d, "set.bin"), in(d, "image"), in(d, "set.bin"),
                                       in(d, "map.bin")};
     }, "set.bin", "the same file as the input @/set.bin"},
    {"MapIsTheMask", [](const runner::TempDir& d) {
       runner::writeFile(in(d, "mask.bmp"), goodPicture());
       return std::vector<std::string>{"--priority-mask", in(d, "mask.bmp"), in(d, "image"),
                                       in(d, "tiles.bin"), in(d, "mask.bmp")};
     }, "mask.bmp", "the same file as the input @/mask.bmp"},
};

class Clashing : public testing::TestWithParam<Clash> {};

std::string replaceAt(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
  return text;
}

TEST_P(Clashing, RefusedBeforeAnythingIsWritten) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  fs::create_directory(dir.file("sub"));
  const std::vector<std::string> args = GetParam().args(dir);
  const std::vector<std::string> before = filesIn(dir);
  const runner::Result r = runner::run(tilemap, args);
  expectRefusal(r, "tilemap: " + dir.file(GetParam().culprit) + ": " +
                       replaceAt(GetParam().reason, dir.path().string()));
  EXPECT_EQ(filesIn(dir), before);
  for (const char* name : {"tiles.bin", "map.bin", "palette.bin"}) {
    EXPECT_EQ(runner::readFile(dir.file(name)), earlier) << name;
  }
  EXPECT_EQ(runner::readFile(dir.file("image")), goodPicture());
}

INSTANTIATE_TEST_SUITE_P(Cases, Clashing, testing::ValuesIn(clashes),
                         [](const testing::TestParamInfo<Clash>& info) {
                           return std::string(info.param.name);
                         });

// --- what success leaves ----------------------------------------------------

TEST(Written, ExistingFilesReplacedKeepingTheirPermissionBits) {
  runner::TempDir dir;
  seedOutputs(dir);
  fs::permissions(dir.file("tiles.bin"), fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read);
  fs::permissions(dir.file("map.bin"), fs::perms::owner_all | fs::perms::others_read);
  const Outputs o = runOn(dir, goodPicture(), {}, true);
  expectSuccess(o.result);
  EXPECT_EQ(o.tiles, goodTiles);
  EXPECT_EQ(o.map, goodMap);
  EXPECT_EQ(o.palette.size(), 16u);
  EXPECT_EQ(fs::status(dir.file("tiles.bin")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir.file("map.bin")).permissions(),
            fs::perms::owner_all | fs::perms::others_read);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"image", "map.bin", "palette.bin", "tiles.bin"}));
}

TEST(Written, NewFilesGetTheUmasksBits) {
  runner::TempDir dir;
  const mode_t mask = umask(027);
  const Outputs o = runOn(dir, goodPicture());
  umask(mask);
  expectSuccess(o.result);
  for (const char* name : {"tiles.bin", "map.bin"}) {
    EXPECT_EQ(fs::status(dir.file(name)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << name;
  }
}

TEST(Written, ThroughASymbolicLinkTheFileItNamesIsReplaced) {
  runner::TempDir dir;
  fs::create_directory(dir.file("sub"));
  runner::writeFile(dir.file("sub/map.bin"), earlier);
  fs::create_symlink("sub/map.bin", dir.file("link.bin"));
  fs::create_symlink("sub/new.bin", dir.file("dangling.bin"));
  runner::writeFile(dir.file("image"), goodPicture());
  const runner::Result r =
      runner::run(tilemap, {dir.file("image"), dir.file("dangling.bin"), dir.file("link.bin")});
  expectSuccess(r);
  EXPECT_TRUE(fs::is_symlink(dir.file("link.bin")));
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling.bin")));
  EXPECT_EQ(runner::readFile(dir.file("sub/map.bin")), goodMap);
  EXPECT_EQ(runner::readFile(dir.file("sub/new.bin")), goodTiles);
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"dangling.bin", "image", "link.bin", "sub"}));
  size_t inSub = 0;
  for (const auto& entry : fs::directory_iterator(dir.file("sub"))) inSub += entry.exists();
  EXPECT_EQ(inSub, 2u);
}

TEST(Written, DeviceWrittenInPlace) {
  runner::TempDir dir;
  runner::writeFile(dir.file("image"), goodPicture());
  // Standard output is the test's pipe: the map arrives there.
  const runner::Result r =
      runner::run(tilemap, {dir.file("image"), "/dev/null", "/dev/stdout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(runner::hex(r.out), runner::hex(goodMap));
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"image"});
}

TEST(Written, PipeClosedAtItsFarEndIsAFailedWrite) {
  runner::TempDir dir;
  seedOutputs(dir);
  runner::writeFile(dir.file("image"), goodPicture());
  const runner::Result r = runner::runIntoClosedPipe(
      tilemap, {"-p", dir.file("palette.bin"), dir.file("image"), dir.file("tiles.bin"), "/dev/stdout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tilemap: /dev/stdout: cannot write: Broken pipe\n");
  expectOutputsKept(dir);
}

}  // namespace
}  // namespace tilemaptest
