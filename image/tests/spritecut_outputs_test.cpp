// spritecut's inputs and outputs: a sheet it cannot read, outputs that
// cannot be written or that are the sheet or each other, each with its
// message, and a failed run leaving every earlier output as it was.
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

// Placed in outputs before a run, so that even a file merely opened and truncated no longer
// compares equal.
const std::string earlier = "left from an earlier run";

// The opaque square covers columns and rows 2 to 10, so it crosses the middle of the sheet: each
// of the four 8 x 8 cells has opaque pixels, and no two cells have the same pattern.
std::string goodSheet() {
  Sheet s = blankSheet(16, 16);
  paint(s, 2, 2, 9, 9, 4);
  return bitmapOf(s);
}

struct Fault {
  const char* what;
  std::string sheet;   // the file's bytes; "" for none at all
  std::string reason;  // after "spritecut: SHEET: "
};

TEST(SpritecutInputs, ASheetThatCannotBeReadIsRefusedAndNothingWritten) {
  std::string cut = goodSheet();
  // An 8-bit bitmap with a 40-byte info header and 256 colours has its pixels at 14 + 40 + 1024 =
  // 1078. The cut then leaves 100 of the 16 x 16 = 256 pixel bytes, with the headers and colours
  // whole.
  cut.resize(1078 + 100);
  std::string runLength = goodSheet();
  // Byte 30 is the low byte of the bitmap header's compression field, where 1 means RLE8. The
  // pixels stay as they were, so the refusal has to come from the header.
  runLength[30] = 1;
  const Fault faults[] = {
      {"missing", "", "No such file or directory"},
      {"too short", "BM", "too short for a bitmap's file header"},
      {"not a picture", std::string(64, 'x'), "neither a bitmap nor a PNG"},
      {"run-length compressed", runLength,
       "a run-length compressed bitmap (RLE8), which spritecut does not read; save it uncompressed"},
      {"cut short", cut, "the bitmap's pixel data runs past the end of the file"},
      {"damaged PNG", std::string("\x89PNG\r\n\x1a\n", 8) + "rest",
       "damaged or cut-short PNG, or more than 16384 pixels on a side"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    runner::TempDir dir;
    // Both outputs exist before the run, so the test catches a tool that opens them for writing
    // before it has read the sheet.
    runner::writeFile(dir.file("tiles.bin"), earlier);
    runner::writeFile(dir.file("frames.bin"), earlier);
    std::vector<std::string> args = {dir.file("sheet"), dir.file("tiles.bin"), dir.file("frames.bin")};
    // An empty string leaves the file out altogether, which is how the "missing" case gets its "No
    // such file or directory".
    if (!f.sheet.empty()) runner::writeFile(dir.file("sheet"), f.sheet);
    expectRefusal(runner::run(spritecut, args), "spritecut: " + dir.file("sheet") + ": " + f.reason);
    EXPECT_EQ(runner::readFile(dir.file("tiles.bin")), earlier);
    EXPECT_EQ(runner::readFile(dir.file("frames.bin")), earlier);
  }
}

TEST(SpritecutInputs, AFolderAsTheSheetIsRefused) {
  runner::TempDir dir;
  // The temporary folder itself stands in for the sheet.
  const runner::Result r =
      runner::run(spritecut, {dir.path().string(), dir.file("t"), dir.file("f")});
  expectRefusal(r, "spritecut: " + dir.path().string() + ": Is a directory");
}

struct Clash {
  const char* what;
  // The first entry must be the sheet, because the test writes the picture to that path.
  std::vector<std::string> args;  // SHEET, then the rest, in dir
  std::string message;            // with DIR/ for the folder
};

TEST(SpritecutOutputs, OutputsThatAreTheSheetOrEachOtherAreRefused) {
  const Clash clashes[] = {
      {"TILES is the sheet", {"sheet", "sheet", "frames.bin"},
       "spritecut: DIR/sheet: the same file as the input DIR/sheet"},
      {"FRAMES through ./", {"sheet", "tiles.bin", "./sheet"},
       "spritecut: DIR/./sheet: the same file as the input DIR/sheet"},
      {"the header is the sheet", {"sheet.h", "tiles.bin", "sheet.c"},
       "spritecut: DIR/sheet.h: the same file as the input DIR/sheet.h"},
      {"FRAMES is TILES", {"sheet", "out", "out"},
       "spritecut: DIR/out: the same file as the output DIR/out"},
      {"the palette is the header", {"sheet", "tiles.bin", "f.c", "--palette=f.h"},
       "spritecut: DIR/f.h: the same file as the output DIR/f.h"},
      {"a folder as FRAMES", {"sheet", "tiles.bin", "."}, "spritecut: DIR/.: Is a directory"},
      {"no such folder", {"sheet", "tiles.bin", "none/frames.bin"},
       "spritecut: DIR/none/frames.bin: No such file or directory"},
  };
  for (const Clash& c : clashes) {
    SCOPED_TRACE(c.what);
    runner::TempDir dir;
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
      // rfind with position 0 asks whether the argument starts with the option. The option is 10
      // characters long, so "--palette=f.h" becomes "--palette=" and the full path of f.h; any
      // other argument is a plain file name.
      args.push_back(a.rfind("--palette=", 0) == 0 ? "--palette=" + dir.file(a.substr(10))
                                                   : dir.file(a));
    }
    // This is the only file made before the run, whatever name the case gives the sheet.
    runner::writeFile(args[0], goodSheet());
    const std::vector<std::string> before = filesIn(dir);
    std::string message = c.message;
    // Each pass replaces the three letters DIR and keeps the slash, until no "DIR/" is left. A
    // message may name the folder twice, as most of the clashes do.
    for (size_t at; (at = message.find("DIR/")) != std::string::npos;) {
      message.replace(at, 3, dir.path().string());
    }
    expectRefusal(runner::run(spritecut, args), message);
    // The same listing as before means that TILES was not created either, even where only FRAMES
    // is at fault, as in the "no such folder" case.
    EXPECT_EQ(filesIn(dir), before);
    EXPECT_EQ(runner::readFile(args[0]), goodSheet());
  }
}

// The palette is the output that fails, while TILES, FRAMES and the header could all be written.
// They must still keep their old bytes, so no output may be replaced until every one has been
// written.
TEST(SpritecutOutputs, AFailedWriteLeavesEveryEarlierOutputAsItWas) {
  runner::TempDir dir;
  runner::writeFile(dir.file("sheet"), goodSheet());
  // palette.bin is not an output of this run, as the palette goes to /dev/full; it is a bystander
  // that must stay untouched.
  for (const char* name : {"tiles.bin", "frames.c", "frames.h", "palette.bin"}) {
    runner::writeFile(dir.file(name), earlier);
  }
  // /dev/full takes the first outputs' files; writing it fails.
  const runner::Result r =
      runner::run(spritecut, {"--palette=/dev/full", dir.file("sheet"), dir.file("tiles.bin"),
                              dir.file("frames.c")});
  expectRefusal(r, "spritecut: /dev/full: cannot write: No space left on device");
  // The exact listing also fails if the run leaves a temporary file behind.
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{"frames.c", "frames.h", "palette.bin", "sheet", "tiles.bin"}));
  for (const char* name : {"tiles.bin", "frames.c", "frames.h", "palette.bin"}) {
    EXPECT_EQ(runner::readFile(dir.file(name)), earlier) << name;
  }
}

TEST(SpritecutOutputs, ASuccessReplacesEveryOutputWhole) {
  runner::TempDir dir;
  for (const char* name : {"tiles.bin", "frames.c", "frames.h", "palette.bin"}) {
    runner::writeFile(dir.file(name), earlier);
  }
  const Outcome r = runOn(dir, goodSheet(), {}, true, "frames.c");
  expectSuccess(r.result);
  // The four cells of the sheet differ, so each becomes a tile of its own, at 32 bytes a tile.
  EXPECT_EQ(r.tiles.size(), 4u * 32);
  EXPECT_EQ(r.palette.size(), 16u);
  // A match at position 0 means the file begins with the new text, so nothing of the earlier
  // content is left in front of it.
  EXPECT_EQ(r.frames.rfind("/* Metasprite tables", 0), 0u);
  EXPECT_EQ(r.header.rfind("/* Metasprite tables", 0), 0u);
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{"frames.c", "frames.h", "palette.bin", "sheet", "tiles.bin"}));
}

}  // namespace
