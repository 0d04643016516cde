// --pack: bands of the sprites' height from the first opaque row at or
// below the last band, in each band sprites left to right at the first
// opaque column not yet covered. On a hand-drawn frame every byte is
// known; on random small frames each band's count is the fewest sprites
// that can cover it, found by trying every placement.
#include <random>

#include "png_expect.hpp"
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

// The pattern of an 8 x 8 block of index 0 but for the pixels given.
std::string tileWith(std::initializer_list<std::pair<int, int>> pixels) {
  std::vector<uint8_t> cell(64, 0);
  for (auto [x, y] : pixels) cell[size_t(8 * y + x)] = 1;
  return pngtest::tilesOf(cell, 8, 8);
}

// Row 5: columns 3 to 12; row 20: column 30; row 31: column 0.
Sheet handDrawn() {
  Sheet s = blankSheet(32, 32);
  paint(s, 3, 5, 10, 1, 1);
  paint(s, 30, 20, 1, 1, 1);
  paint(s, 0, 31, 1, 1, 1);
  return s;
}

TEST(SpritecutPack, BandsStartAtOpaqueRowsAndSpritesAtUncoveredColumns) {
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(handDrawn()), {"--pack"});
  expectSuccess(r.result);
  // Band at 5: sprites at 3 and 11. Band at 20: one at 30, running past
  // the frame's right edge. Band at 31, running past its bottom: one at
  // 0, the same pattern as the one at 30.
  EXPECT_EQ(runner::hex(r.frames), "02 00 03 05 00 0b 05 01 1e 14 02 00 1f 02 80");
  EXPECT_EQ(r.tiles, tileWith({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}) +
                         tileWith({{0, 0}, {1, 0}}) + tileWith({{0, 0}}));
}

TEST(SpritecutPack, TallBandsAreSixteenRows) {
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(handDrawn()), {"--pack", "--tall"});
  expectSuccess(r.result);
  // Rows 5 to 20 make one band (column 30 joins it), row 31 the next.
  EXPECT_EQ(runner::hex(r.frames), "02 00 03 05 00 0b 05 02 1e 05 04 00 1f 06 80");
  const std::string blank = tileWith({});
  EXPECT_EQ(r.tiles, tileWith({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}) +
                         blank + tileWith({{0, 0}, {1, 0}}) + blank + blank +
                         tileWith({{0, 7}}) + tileWith({{0, 0}}) + blank);
}

constexpr uint32_t frameWidth = 24, frameHeight = 32;

// A sheet of 10 random frames side by side, each with its own density of
// opaque pixels, from none to dense, and some drawn in clusters. (Ten a
// sheet: random pixels make nearly every sprite a tile of its own.)
Sheet randomFrames(unsigned seed) {
  Sheet s = blankSheet(10 * frameWidth, frameHeight);
  std::mt19937 random(seed);
  for (uint32_t frame = 0; frame < 10; ++frame) {
    const uint32_t left = frame * frameWidth, top = 0;
    const double density = std::vector<double>{0, 0.01, 0.03, 0.08, 0.2, 0.5}[(seed + frame) % 6];
    std::bernoulli_distribution opaque(density);
    for (uint32_t y = 0; y < frameHeight; ++y) {
      for (uint32_t x = 0; x < frameWidth; ++x) {
        const bool inCluster = (seed + frame) % 7 == 3 && x > 9 && x < 15 && y > 4 && y < 20;
        if (opaque(random) || inCluster) {
          s.indices[size_t(top + y) * s.width + left + x] = uint8_t(1 + random() % 15);
        }
      }
    }
  }
  return s;
}

// The opaque columns of rows y0 to y1 - 1 of a frame, one bit a column.
uint32_t opaqueColumns(const Sheet& s, uint32_t frame, uint32_t y0, uint32_t y1) {
  const uint32_t left = frame * frameWidth, top = 0;
  uint32_t columns = 0;
  for (uint32_t y = y0; y < std::min(y1, frameHeight); ++y) {
    for (uint32_t x = 0; x < frameWidth; ++x) {
      if (s.indices[size_t(top + y) * s.width + left + x] != 0) columns |= 1u << x;
    }
  }
  return columns;
}

// The fewest 8-column spans, each starting anywhere from 7 columns left
// of the frame to its last column, that cover the columns: every set of
// 1, 2, 3 ... starts tried.
size_t fewestSpans(uint32_t columns) {
  std::vector<uint32_t> spans;
  for (int start = -7; start < int(frameWidth); ++start) {
    uint32_t span = 0;
    for (int x = std::max(start, 0); x < std::min(start + 8, int(frameWidth)); ++x) span |= 1u << x;
    spans.push_back(span);
  }
  if (columns == 0) return 0;
  const size_t n = spans.size();
  for (size_t a = 0; a < n; ++a) {
    if ((spans[a] & columns) == columns) return 1;
  }
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      if (((spans[a] | spans[b]) & columns) == columns) return 2;
    }
  }
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      for (size_t c = b + 1; c < n; ++c) {
        if (((spans[a] | spans[b] | spans[c]) & columns) == columns) return 3;
      }
    }
  }
  return 4;  // never: three spans cover 24 columns
}

// The sprites of one packed run, band by band, against the fewest that
// cover each band; returns the number of bands.
size_t checkBands(const Sheet& sheet, bool tall) {
  const uint32_t height = tall ? 16 : 8;
  Cutting c;
  c.frameWidth = frameWidth;
  c.frameHeight = frameHeight;
  c.tall = tall;
  std::vector<std::string> options = optionsOf(c);
  options.push_back("--pack");
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(sheet), options);
  expectSuccess(r.result);
  const std::vector<Table> tables = tablesOf(r.frames);
  if (tables.size() != 10) {
    ADD_FAILURE() << tables.size() << " tables";
    return 0;
  }
  expectSameDrawing(redraw(r.tiles, tables, sheet, c), expectedOf(sheet), sheet.width, "packed");
  size_t bands = 0;
  for (uint32_t frame = 0; frame < 10; ++frame) {
    size_t counted = 0;
    for (uint32_t y = 0; y < frameHeight;) {
      if (opaqueColumns(sheet, frame, y, y + 1) == 0) {
        ++y;
        continue;
      }
      size_t inBand = 0;
      for (const Triple& t : tables[frame]) inBand += t.dy == int(y);
      EXPECT_EQ(inBand, fewestSpans(opaqueColumns(sheet, frame, y, y + height)))
          << "frame " << frame << ", band at row " << y;
      counted += inBand;
      ++bands;
      y += height;
    }
    EXPECT_EQ(counted, tables[frame].size()) << "frame " << frame << ": sprites off the bands";
  }
  return bands;
}

TEST(SpritecutPack, EachBandHasTheFewestSpritesThatCoverIt) {
  size_t bands = 0;
  for (unsigned seed = 0; seed < 20; ++seed) {
    const bool tall = seed % 2 == 1;
    SCOPED_TRACE("seed " + std::to_string(seed) + (tall ? ", 8 x 16" : ", 8 x 8"));
    bands += checkBands(randomFrames(seed), tall);
  }
  EXPECT_GT(bands, 300u) << "too few bands to show much";
}

}  // namespace
