// What the console cannot show is refused or warned of: more tile numbers
// than a sprite's byte holds, more than 64 sprites in a frame, offsets a
// signed byte cannot hold (dx stops short of -128, the end byte), tables
// past a 16-bit offset; more than 8 sprites on a line is a warning.
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

// `count` different 8 x 8 cells, 16 a row (at least `rows` rows), each
// opaque all over: cell n has index 1 + bit k of n at column k of its
// first two rows, index 3 elsewhere.
Sheet distinctCells(uint32_t count, uint32_t rows = 0) {
  rows = std::max(rows, (count + 15) / 16);
  Sheet s = blankSheet(128, 8 * rows);
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t x0 = n % 16 * 8, y0 = n / 16 * 8;
    paint(s, x0, y0, 8, 8, 3);
    for (uint32_t k = 0; k < 16; ++k) paint(s, x0 + k % 8, y0 + k / 8, 1, 1, uint8_t(1 + (n >> k & 1)));
  }
  return s;
}

// A sheet `width` x `height` with the 8 x 8 cells at `cells` (x, y) solid.
Sheet withCells(uint32_t width, uint32_t height,
                std::initializer_list<std::pair<uint32_t, uint32_t>> cells) {
  Sheet s = blankSheet(width, height);
  for (auto [x, y] : cells) paint(s, x, y, 8, 8, 6);
  return s;
}

Sheet fullSheet(uint32_t width, uint32_t height) {
  Sheet s = blankSheet(width, height);
  paint(s, 0, 0, width, height, 6);
  return s;
}

struct Limit {
  const char* what;
  Sheet sheet;
  std::vector<std::string> options;
  std::string reason;  // after "spritecut: SHEET: "; "" when the run succeeds
};

std::vector<Limit> limits() {
  return {
      {"256 tiles fit", distinctCells(256), {"--frame=8x8"}, ""},
      {"257 tiles do not", distinctCells(257), {"--frame=8x8"},
       "too many tiles: 257 needed (base 0 + 257 new), at most 256"},
      {"nor 255 from base 2", distinctCells(255), {"--frame=8x8", "--base=2"},
       "too many tiles: 257 needed (base 2 + 255 new), at most 256"},
      {"128 pairs fit", distinctCells(256), {"--frame=8x16", "--tall"}, ""},
      {"129 pairs do not", distinctCells(257, 18), {"--frame=8x16", "--tall"},
       "too many tiles: 258 needed (base 0 + 258 new), at most 256"},
      {"64 sprites in a frame", fullSheet(64, 64), {}, ""},
      {"65 do not fit", withCells(72, 64, {{64, 0}}), {"--frame=72x64"}, ""},  // filled below
      {"72 tall ones neither", fullSheet(72, 16 * 8), {"--tall"},
       "frame 0 needs 72 sprites, more than the 64 the console has"},
      {"dx 127", withCells(136, 8, {{127, 0}}), {"--pack"}, ""},
      {"dx 128", withCells(136, 8, {{128, 0}}), {"--pack"},
       "frame 0, sprite at x 128, y 0: dx 128 is outside -127 to 127"},
      {"dx -127", withCells(8, 8, {{0, 0}}), {"--origin=127,0"}, ""},
      {"dx -128, the end byte", withCells(8, 8, {{0, 0}}), {"--origin=128,0"},
       "frame 0, sprite at x 0, y 0: dx -128 is outside -127 to 127"},
      {"dy 127", withCells(8, 136, {{0, 127}}), {"--pack"}, ""},
      {"dy 128", withCells(8, 136, {{0, 128}}), {"--pack"},
       "frame 0, sprite at x 0, y 128: dy 128 is outside -128 to 127"},
      {"dy -128", withCells(8, 8, {{0, 0}}), {"--origin=0,128"}, ""},
      {"dy -129", withCells(8, 8, {{0, 0}}), {"--origin=0,129"},
       "frame 0, sprite at x 0, y 0: dy -129 is outside -128 to 127"},
      {"in the third frame", withCells(48, 144, {{0, 0}, {16, 128}, {40, 136}}),
       {"--frame=16x144", "--origin=0,8"},
       "frame 2, sprite at x 8, y 136: dy 128 is outside -128 to 127"},
  };
}

TEST(SpritecutLimits, WhatTheConsoleCannotShowIsRefused) {
  std::vector<Limit> cases = limits();
  // 65 sprites: the 64 cells of the first 64 x 64 and one beside them.
  paint(cases[6].sheet, 0, 0, 64, 64, 6);
  cases[6].reason = "frame 0 needs 65 sprites, more than the 64 the console has";
  for (const Limit& c : cases) {
    SCOPED_TRACE(c.what);
    runner::TempDir dir;
    const Outcome r = runOn(dir, bitmapOf(c.sheet), c.options);
    if (c.reason.empty()) {
      expectSuccess(r.result);
      EXPECT_FALSE(r.frames.empty());
    } else {
      expectRefusal(r.result, "spritecut: " + dir.file("sheet") + ": " + c.reason);
      EXPECT_EQ(filesIn(dir), std::vector<std::string>{"sheet"});
    }
  }
}

TEST(SpritecutLimits, TablesPastA16BitOffsetAreRefusedInTheBinaryFile) {
  // 11264 frames of one sprite: 22528 bytes of offsets and 4 bytes a
  // table, so the table of frame 10752 would start at 65536. The C source
  // has no offsets and takes them.
  runner::TempDir dir;
  const std::string sheet = bitmapOf(fullSheet(1024, 704));
  const Outcome binary = runOn(dir, sheet, {"--frame=8x8"});
  expectRefusal(binary.result, "spritecut: " + dir.file("frames.bin") +
                                   ": frame 10752's table would start at byte 65536, past the "
                                   "65535 a 16-bit offset reaches");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"sheet"});
  const Outcome source = runOn(dir, sheet, {"--frame=8x8"}, false, "frames.c");
  expectSuccess(source.result);
  EXPECT_NE(source.header.find("#define frames_FRAMES 11264\n"), std::string::npos);
  // 10752 frames fit.
  const Outcome fits = runOn(dir, bitmapOf(fullSheet(1024, 672)), {"--frame=8x8"});
  expectSuccess(fits.result);
  EXPECT_EQ(tablesOf(fits.frames).size(), 10752u);
}

struct Crowded {
  const char* what;
  Sheet sheet;
  std::vector<std::string> options;
  std::string warning;  // after "spritecut: SHEET: "; "" for none
};

TEST(SpritecutLimits, MoreThan8SpritesOnALineIsAWarning) {
  const Crowded cases[] = {
      {"8 on a line", fullSheet(64, 16), {}, ""},
      {"9 on a line", fullSheet(72, 8), {},
       "warning: frame 0, line 0: 9 sprites, more than the 8 the console shows on a line"},
      {"9 pairs", fullSheet(72, 16), {"--tall"},
       "warning: frame 0, line 0: 9 sprites, more than the 8 the console shows on a line"},
      {"the second frame's lower row", withCells(144, 16, {{72, 8}, {80, 8}, {88, 8}, {96, 8},
                                                           {104, 8}, {112, 8}, {120, 8},
                                                           {128, 8}, {136, 8}}),
       {"--frame=72x16"},
       "warning: frame 1, line 8: 9 sprites, more than the 8 the console shows on a line"},
      {"a packed band at row 3", [] {
         Sheet s = blankSheet(80, 16);
         paint(s, 0, 3, 72, 1, 2);
         return s;
       }(),
       {"--pack"},
       "warning: frame 0, line 3: 9 sprites, more than the 8 the console shows on a line"},
      {"packed into 8", [] {
         Sheet s = blankSheet(80, 16);
         paint(s, 4, 3, 64, 1, 2);  // 9 cells on the grid, 8 sprites packed
         return s;
       }(),
       {"--pack"}, ""},
  };
  for (const Crowded& c : cases) {
    SCOPED_TRACE(c.what);
    runner::TempDir dir;
    const Outcome r = runOn(dir, bitmapOf(c.sheet), c.options);
    EXPECT_EQ(r.result.status, 0);
    EXPECT_EQ(r.result.out, "");
    EXPECT_EQ(r.result.err,
              c.warning.empty() ? "" : "spritecut: " + dir.file("sheet") + ": " + c.warning + "\n");
    EXPECT_FALSE(r.frames.empty());
  }
}

}  // namespace
