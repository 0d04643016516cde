/*
 * Runs the built spritecut on a sheet and checks its output by drawing the sprites back. Sheets
 * come from blankSheet and paint or from fixtureSheet. bitmapOf turns one into bytes that runOn
 * can hand to the program, with optionsOf spelling out the same Cutting that the checks use.
 * tablesOf then parses the frames, redraw paints them through the tiles, and expectSameDrawing
 * compares the result with expectedOf. The Cutting given to the checks must match the options of
 * the run, or positions and tile numbers will not line up.
 */
#include "spritecut_support.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "png_expect.hpp"

namespace spritetest {
namespace {

// The indices and colour table of an 8-bit bottom-up bitmap.
Sheet sheetOfBitmap(const std::string& file) {
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v |= uint32_t(uint8_t(file.at(at + k))) << (8 * k);
    return v;
  };
  Sheet s;
  s.width = le32(18);
  s.height = le32(22);
  const size_t pixels = le32(10);
  // The table is taken to start at byte 54, after a 14-byte file header and a 40-byte info header.
  // Entries are stored blue, green, red, unused, so the bytes are swapped here.
  for (size_t n = 0; n < 256; ++n) {
    const size_t at = 54 + 4 * n;
    s.rgb.insert(s.rgb.end(), {uint8_t(file.at(at + 2)), uint8_t(file.at(at + 1)),
                               uint8_t(file.at(at))});
  }
  for (uint32_t y = 0; y < s.height; ++y) {
    // The last stored row is the top one: with height 16, y 0 reads stored row 15. The stride is
    // the bare width, which fits widths that are multiples of 4, as bitmap rows are padded to 4
    // bytes.
    const size_t row = pixels + size_t(s.height - 1 - y) * s.width;
    for (uint32_t x = 0; x < s.width; ++x) s.indices.push_back(uint8_t(file.at(row + x)));
  }
  return s;
}

// The 8 x 8 tile at `at` in the tiles file, one index a pixel, top row first.
std::vector<uint8_t> tileAt(const std::string& tiles, size_t at) {
  return pngtest::indicesOfTiles(tiles.substr(at, 32), 8, 8);
}

}  // namespace

Sheet blankSheet(uint32_t width, uint32_t height) {
  Sheet s;
  s.width = width;
  s.height = height;
  s.indices.assign(size_t(width) * height, 0);
  for (unsigned n = 0; n < 256; ++n) {
    // Green alone keeps all 256 entries different: 7 is odd, so n * 7 modulo 256 repeats no value.
    s.rgb.insert(s.rgb.end(), {uint8_t(n * 85), uint8_t(255 - n * 7), uint8_t(n * 40)});
  }
  return s;
}

void paint(Sheet& sheet, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
           uint8_t index) {
  for (uint32_t row = y; row < y + height; ++row) {
    for (uint32_t column = x; column < x + width; ++column) {
      // The rectangle must fit the sheet's width, because a column past the right edge is still a
      // valid index, on the next row. Rows past the bottom make at() throw.
      sheet.indices.at(size_t(row) * sheet.width + column) = index;
    }
  }
}

std::string bitmapOf(const Sheet& sheet) {
  return pngtest::bitmapOf(sheet.indices, sheet.width, sheet.height, sheet.rgb);
}

Sheet fixtureSheet(const std::string& name, std::string& missing) {
  const std::string path = runner::fixture("real/image/" + name);
  if (!runner::exists(path)) {
    missing = "needs the shared fixtures (" + path + ")";
    return {};
  }
  const std::string file = runner::readFile(path);
  if (file.compare(0, 2, "BM") == 0) return sheetOfBitmap(file);
  Sheet s;
  s.width = pngtest::pngWidth(file);
  s.height = pngtest::pngHeight(file);
  s.indices = pngtest::indicesOf(file);
  s.rgb = pngtest::plteOf(file);
  return s;
}

std::vector<Table> tablesOf(const std::string& frames) {
  std::vector<Table> tables;
  if (frames.empty()) return tables;
  auto byte = [&](size_t at) { return unsigned(uint8_t(frames.at(at))); };
  // The tables follow the offsets directly, so the first offset also gives their number: 6 means
  // three offsets of 2 bytes, hence three tables.
  const size_t first = byte(0) | byte(1) << 8;
  EXPECT_TRUE(first % 2 == 0 && first <= frames.size()) << "first offset " << first;
  for (size_t n = 0; 2 * n + 1 < first && 2 * n + 1 < frames.size(); ++n) {
    size_t at = byte(2 * n) | byte(2 * n + 1) << 8;
    Table table;
    // 0x80 ends a table only where a dx is due, so a dx is never -128, while a dy or tile byte may
    // be 0x80.
    while (at < frames.size() && byte(at) != 0x80) {
      if (at + 3 > frames.size()) break;
      // Offsets are signed bytes, 0xF8 giving -8; the tile number stays unsigned.
      table.push_back({int(int8_t(byte(at))), int(int8_t(byte(at + 1))), byte(at + 2)});
      at += 3;
    }
    EXPECT_LT(at, frames.size()) << "table " << n << " has no end byte";
    tables.push_back(table);
  }
  return tables;
}

std::vector<std::string> sourceArrays(const std::string& source, const std::string& name) {
  std::vector<std::string> arrays;
  for (size_t n = 0;; ++n) {
    // The bracket right after the number keeps NAME_1 from matching NAME_10. The first number not
    // found ends the search.
    const std::string start = "const unsigned char " + name + "_" + std::to_string(n) + "[] = {";
    const size_t from = source.find(start);
    if (from == std::string::npos) break;
    const size_t end = source.find("};", from);
    std::string bytes;
    const std::string body = source.substr(from + start.size(), end - from - start.size());
    for (size_t at = body.find("0x"); at != std::string::npos; at = body.find("0x", at + 2)) {
      bytes.push_back(char(std::stoul(body.substr(at + 2, 2), nullptr, 16)));
    }
    arrays.push_back(bytes);
  }
  return arrays;
}

std::vector<int> redraw(const std::string& tiles, const std::vector<Table>& tables,
                        const Sheet& sheet, const Cutting& c) {
  std::vector<int> drawn(sheet.indices.size(), -1);
  const uint32_t fw = c.frameWidth ? c.frameWidth : sheet.width;
  const uint32_t fh = c.frameHeight ? c.frameHeight : sheet.height;
  const uint32_t across = fw ? sheet.width / fw : 0;
  const unsigned spriteTiles = c.tall ? 2 : 1;
  for (size_t frame = 0; frame < tables.size(); ++frame) {
    // Frames run left to right, then down: on a sheet 64 wide with 16 x 16 frames, frame 5 lies at
    // left 16, top 16. The max keeps a frame wider than the sheet from dividing by zero.
    const int left = int(frame % std::max(across, 1u) * fw);
    const int top = int(frame / std::max(across, 1u) * fh);
    for (const Triple& t : tables[frame]) {
      // The base is compared first because the unsigned subtraction would wrap below it. A tall
      // sprite needs both its tiles: with 4 tiles and base 0, tile 2 passes and tile 3 fails.
      if (t.tile < c.base || (t.tile - c.base + spriteTiles) * 32 > tiles.size()) {
        ADD_FAILURE() << "frame " << frame << " names tile " << t.tile;
        continue;
      }
      for (unsigned part = 0; part < spriteTiles; ++part) {
        const std::vector<uint8_t> tile = tileAt(tiles, (t.tile - c.base + part) * 32);
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const uint8_t entry = tile[size_t(8 * y + x)];
            if (entry == 0) continue;  // colour 0 of a sprite is never drawn
            // Table offsets count from the origin, so origin 8 with dx -8 starts at the frame's
            // left edge. The second tile of a tall pair lies 8 rows lower.
            const int fx = c.originX + t.dx + x, fy = c.originY + t.dy + 8 * int(part) + y;
            if (fx < 0 || fy < 0 || fx >= int(fw) || fy >= int(fh)) {
              ADD_FAILURE() << "frame " << frame << " draws outside itself at " << fx << ", " << fy;
              continue;
            }
            int& pixel = drawn[size_t(top + fy) * sheet.width + size_t(left + fx)];
            if (pixel >= 0) ADD_FAILURE() << "frame " << frame << " draws twice at " << fx << ", " << fy;
            pixel = entry;
          }
        }
      }
    }
  }
  return drawn;
}

void expectDistinctAndUsed(const std::string& tiles, const std::vector<Table>& tables,
                           const Cutting& c) {
  const size_t size = c.tall ? 64 : 32;
  ASSERT_EQ(tiles.size() % size, 0u);
  std::vector<std::string> patterns;
  for (size_t at = 0; at < tiles.size(); at += size) patterns.push_back(tiles.substr(at, size));
  for (size_t a = 0; a < patterns.size(); ++a) {
    for (size_t b = a + 1; b < patterns.size(); ++b) {
      EXPECT_NE(patterns[a], patterns[b]) << "sprites " << a << " and " << b << " are the same";
    }
  }
  std::vector<bool> used(patterns.size(), false);
  for (const Table& table : tables) {
    for (const Triple& t : table) {
      // Tile numbers count single tiles, patterns count sprites: tall with base 0, tile 6 is
      // sprite 3.
      const unsigned number = (t.tile - c.base) / (size / 32);
      EXPECT_EQ((t.tile - c.base) % (size / 32), 0u) << "tile " << t.tile;
      if (t.tile >= c.base && number < used.size()) used[number] = true;
    }
  }
  for (size_t n = 0; n < used.size(); ++n) EXPECT_TRUE(used[n]) << "sprite " << n << " unused";
}

std::vector<int> expectedOf(const Sheet& sheet) {
  std::vector<int> expected;
  // -1 is also what redraw leaves where nothing is drawn, so the two vectors compare directly.
  for (uint8_t index : sheet.indices) expected.push_back(index == 0 ? -1 : int(index));
  return expected;
}

void expectSameDrawing(const std::vector<int>& drawn, const std::vector<int>& expected,
                       uint32_t width, const std::string& what) {
  // Equal sizes must hold before the loop, which indexes both vectors by the same n.
  ASSERT_EQ(drawn.size(), expected.size()) << what;
  int shown = 0;
  for (size_t n = 0; n < drawn.size() && shown < 5; ++n) {
    if (drawn[n] == expected[n]) continue;
    ADD_FAILURE() << what << ": at x " << n % width << ", y " << n / width << " drawn "
                  << drawn[n] << ", the sheet has " << expected[n] << " (-1: transparent)";
    ++shown;
  }
}

Outcome runOn(const runner::TempDir& dir, const std::string& sheet,
          const std::vector<std::string>& options, bool palette,
          const std::string& framesName, const std::string& tilesName) {
  runner::writeFile(dir.file("sheet"), sheet);
  std::vector<std::string> args = options;
  if (palette) args.push_back("--palette=" + dir.file("palette.bin"));
  args.insert(args.end(), {dir.file("sheet"), dir.file(tilesName), dir.file(framesName)});
  Outcome r{runner::run(spritecut, args), "", "", "", ""};
  std::string headerName = framesName;
  if (headerName.size() >= 2 && headerName.compare(headerName.size() - 2, 2, ".c") == 0) {
    headerName.back() = 'h';
  }
  // An output that does not exist leaves its field empty, just as an empty file would. Files
  // already in the folder are read too, so a test can see whether a refused run kept them.
  for (auto [name, bytes] : {std::pair{tilesName, &r.tiles}, std::pair{framesName, &r.frames},
                             std::pair{std::string("palette.bin"), &r.palette}}) {
    if (runner::exists(dir.file(name))) *bytes = runner::readFile(dir.file(name));
  }
  if (headerName != framesName && runner::exists(dir.file(headerName))) {
    r.header = runner::readFile(dir.file(headerName));
  }
  return r;
}

std::vector<std::string> optionsOf(const Cutting& c) {
  std::vector<std::string> options;
  // The width alone decides whether --frame is given, so a Cutting should set both sizes or
  // neither.
  if (c.frameWidth) {
    options.push_back("--frame=" + std::to_string(c.frameWidth) + "x" +
                      std::to_string(c.frameHeight));
  }
  if (c.tall) options.push_back("--tall");
  if (c.base) options.push_back("--base=" + std::to_string(c.base));
  if (c.originX || c.originY) {
    options.push_back("--origin=" + std::to_string(c.originX) + "," + std::to_string(c.originY));
  }
  return options;
}

}  // namespace spritetest
