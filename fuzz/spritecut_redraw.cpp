/*
 * Draws the frames back from the tiles and frame tables of a run and compares the drawing with the
 * sheet. truthOf comes first and turns the sheet into expected values; judge then parses the
 * options and outputs, draws each frame's sprites into one sheet-sized canvas and compares the
 * two. The drawing also marks which sprite patterns are used, which the last check relies on. The
 * first problem found is returned as text and ends the work; an empty string means that all checks
 * passed.
 */
#include "spritecut_redraw.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "cell_colours.hpp"
#include "psg_decoder.hpp"

namespace spritecheck {
namespace {

// One sprite of a frame: its top left corner as an offset from the frame's origin, and its tile
// number with the base still added.
struct Triple {
  int dx, dy;
  unsigned tile;
};
using Table = std::vector<Triple>;

// How the run cut the sheet, from the options' texts (a success took them).
struct Cutting {
  // The first two fields have no default because cuttingOf fills them by position with the sheet's
  // size; keep them first. spriteTiles is 2 for tall sprites, whose two tiles lie one after the
  // other.
  int frameWidth, frameHeight, originX = 0, originY = 0;
  unsigned base = 0, spriteTiles = 1;
};

// "AsepB" with two decimal numbers, each may start with '-'.
void twoNumbers(const std::string& text, char sep, int& a, int& b) {
  // For "-4,8" this gives -4 and 8. stoi throws on text that is no number, so the text must be one
  // the run has taken.
  const size_t at = text.find(sep);
  a = std::stoi(text.substr(0, at));
  b = std::stoi(text.substr(at + 1));
}

Cutting cuttingOf(const Settings& s, const Truth& sheet) {
  Cutting c{sheet.width, sheet.height};
  if (s.frame) twoNumbers(*s.frame, 'x', c.frameWidth, c.frameHeight);
  if (s.origin) twoNumbers(*s.origin, ',', c.originX, c.originY);
  if (s.base) c.base = unsigned(std::stoul(*s.base));
  if (s.tall) c.spriteTiles = 2;
  return c;
}

size_t framesOf(const Cutting& c, const Truth& sheet) {
  // Answers before the divisions, so a sheet with a side of 0 that is its own frame does not
  // divide by zero. Otherwise a 32 x 16 sheet in 16 x 16 frames gives 2.
  if (c.frameWidth == sheet.width && c.frameHeight == sheet.height) return 1;
  return size_t(sheet.width / c.frameWidth) * size_t(sheet.height / c.frameHeight);
}

// The tables of the binary file, or what is wrong with it.
std::string binaryTables(const std::string& file, std::vector<Table>& tables) {
  // The cast to uint8_t keeps bytes from 0x80 up from turning negative where char is signed.
  auto byte = [&](size_t at) { return unsigned(uint8_t(file[at])); };
  // An empty file gives no tables; the count in judge then decides whether that is right.
  if (file.empty()) return "";
  if (file.size() < 2) return "FRAMES of 1 byte";
  // The file starts with a two-byte offset for each table, and the first table follows directly,
  // so the first offset also tells how many there are: 6 means 3 tables. Being even and within the
  // file keeps the offset reads below in bounds.
  const size_t first = byte(0) | byte(1) << 8;
  if (first % 2 != 0 || first > file.size()) return "FRAMES' first offset " + std::to_string(first);
  for (size_t n = 0; 2 * n < first; ++n) {
    size_t at = byte(2 * n) | byte(2 * n + 1) << 8;
    Table table;
    // 0x80 is the end mark only where a dx would stand; as a dy or tile number it is plain data,
    // which is why the loop moves by whole triples.
    while (at < file.size() && byte(at) != 0x80) {
      if (at + 3 > file.size()) return "table " + std::to_string(n) + " cut short";
      table.push_back({int(int8_t(byte(at))), int(int8_t(byte(at + 1))), byte(at + 2)});
      at += 3;
    }
    if (at >= file.size()) return "table " + std::to_string(n) + " has no end byte";
    tables.push_back(table);
  }
  return "";
}

// The byte arrays of the C source ("const unsigned char NAME[] = {...};",
// not the table of pointers to them) in the order they stand, or what is
// wrong.
std::string sourceTables(const std::string& source, std::vector<Table>& tables) {
  const std::string start = "const unsigned char ";
  for (size_t at = source.find(start); at != std::string::npos; at = source.find(start, at + 1)) {
    const size_t open = source.find("[] = {", at), end = source.find("};", at);
    if (open == std::string::npos || end == std::string::npos || open > end) break;
    // A '*' ahead of the bracket marks the table of pointers, which holds no sprite bytes.
    if (source.find('*', at) < open) continue;
    std::vector<unsigned> bytes;
    for (size_t x = source.find("0x", open); x != std::string::npos && x < end;
         x = source.find("0x", x + 2)) {
      // Exactly two characters after "0x" are read, so each byte has to be written with two hex
      // digits.
      bytes.push_back(unsigned(std::stoul(source.substr(x + 2, 2), nullptr, 16)));
    }
    // Whole triples and one end byte: two sprites take 7 bytes, and 7 % 3 is 1.
    if (bytes.empty() || bytes.back() != 0x80 || bytes.size() % 3 != 1) {
      return "array " + std::to_string(tables.size()) + " is no table";
    }
    Table table;
    for (size_t k = 0; k + 1 < bytes.size(); k += 3) {
      // A dx of 0x80 would read as the end mark and cut the table short.
      if (bytes[k] == 0x80) return "array " + std::to_string(tables.size()) + " has dx -128";
      table.push_back({int(int8_t(bytes[k])), int(int8_t(bytes[k + 1])), bytes[k + 2]});
    }
    tables.push_back(table);
  }
  return "";
}

std::string headerFault(const std::string& header, size_t frames, size_t tiles) {
  // The line break is part of the text sought, so a count of 1 is not found in a line that says
  // 12.
  for (const std::string& line : {"_FRAMES " + std::to_string(frames) + "\n",
                                  "_TILES " + std::to_string(tiles) + "\n"}) {
    if (header.find(line) == std::string::npos) return "the header has no #define NAME" + line;
  }
  return "";
}

std::string tilesOf(const Settings& s, const std::string& file, std::vector<uint8_t>& tiles) {
  tiles.assign(file.begin(), file.end());
  if (s.psg) {
    try {
      // The decoded bytes take the file's place, so the length check and all later steps see plain
      // tiles in both forms.
      tiles = smsdecode::decodePsg(tiles);
    } catch (const smsdecode::LoadError& e) {
      return std::string("TILES is no valid .psgcompr file: ") + e.what();
    }
  }
  // A pattern is 32 bytes, or 64 when tall: 96 bytes are three plain tiles but no whole number of
  // tall ones.
  if (tiles.size() % (s.tall ? 64 : 32) != 0) return "TILES of " + std::to_string(tiles.size()) + " bytes";
  return "";
}

// Pixel x, y (top row 0) of 8 x 8 tile n.
unsigned tilePixel(const std::vector<uint8_t>& tiles, size_t n, int x, int y) {
  unsigned entry = 0;
  for (int plane = 0; plane < 4; ++plane) {
    // Each row is four bytes, one a plane, with the leftmost pixel in bit 7. For row 2 of tile 0
    // those are bytes 8 to 11; a bit set in the first and third gives entry 5.
    entry |= unsigned(tiles[32 * n + size_t(4 * y + plane)] >> (7 - x) & 1) << plane;
  }
  return entry;
}

// One frame's sprites drawn into `drawn` (the sheet's size, -1 where
// nothing is drawn), or what is wrong.
std::string drawFrame(const Table& table, size_t frame, const Cutting& c, const Truth& sheet,
                      const std::vector<uint8_t>& tiles, std::vector<bool>& used,
                      std::vector<int>& drawn) {
  const std::string name = "frame " + std::to_string(frame);
  if (table.size() > 64) return name + " has " + std::to_string(table.size()) + " sprites";
  const size_t across = c.frameWidth == 0 ? 1 : size_t(sheet.width / c.frameWidth);
  // Frames are numbered along each row of the sheet, then down: on a sheet 64 wide with frames 16
  // wide, frame 5 starts at x 16, one frame height down.
  const int left = int(frame % across) * c.frameWidth, top = int(frame / across) * c.frameHeight;
  const size_t count = tiles.size() / 32 / c.spriteTiles;
  for (const Triple& t : table) {
    // The subtraction wraps for a tile below the base, but the test below refuses that before the
    // number is used. With base 16 and tall sprites, tile 20 is pattern 2 and tile 21 is refused.
    const size_t number = (t.tile - c.base) / c.spriteTiles;
    if (t.tile < c.base || (t.tile - c.base) % c.spriteTiles != 0 || number >= count) {
      return name + " names tile " + std::to_string(t.tile);
    }
    used[number] = true;
    for (int y = 0; y < 8 * int(c.spriteTiles); ++y) {
      for (int x = 0; x < 8; ++x) {
        const unsigned entry = tilePixel(tiles, number * c.spriteTiles + size_t(y / 8), x, y % 8);
        // Entry 0 is transparent, so it may hang over the frame's edge or lie on another sprite's
        // pixels.
        if (entry == 0) continue;
        const int fx = c.originX + t.dx + x, fy = c.originY + t.dy + y;
        if (fx < 0 || fy < 0 || fx >= c.frameWidth || fy >= c.frameHeight) {
          return name + " draws outside itself";
        }
        int& pixel = drawn[size_t(top + fy) * size_t(sheet.width) + size_t(left + fx)];
        // Two sprites may not both draw a pixel, even with the same entry.
        if (pixel >= 0) return name + " draws twice at " + std::to_string(fx) + ", " + std::to_string(fy);
        pixel = int(entry);
      }
    }
  }
  return "";
}

// The drawing against the sheet: indices equal; colours through the
// palette, or, without one, each colour one entry of its own.
std::string compare(const std::vector<int>& drawn, const std::vector<int>& expected,
                    const std::string& palette) {
  std::array<int, 16> colourOf;
  colourOf.fill(-1);
  for (size_t n = 0; n < drawn.size(); ++n) {
    const std::string at = "pixel " + std::to_string(n);
    // Values below 256 are indices, or -1 for transparent, and must be equal to the drawn value;
    // larger ones are 256 plus a palette byte.
    if (expected[n] < 256) {
      if (drawn[n] != expected[n]) return at + " drawn " + std::to_string(drawn[n]);
      continue;
    }
    if (drawn[n] <= 0) return at + " not drawn";
    const int colour = expected[n] - 256;
    // The drawn entry is 1 to 15 here, and judge has checked that a palette asked for holds 16
    // bytes.
    if (!palette.empty() && uint8_t(palette[size_t(drawn[n])]) != colour) return at + "'s colour";
    int& seen = colourOf[size_t(drawn[n])];
    // Holds each entry to the first colour it was met with.
    if (seen >= 0 && seen != colour) return at + ": one entry for two colours";
    seen = colour;
  }
  std::set<int> colours(colourOf.begin(), colourOf.end());
  colours.erase(-1);
  // The other direction: if entries 1 and 2 both stand for one colour, the set holds one colour
  // while two entries are taken, and the counts differ.
  if (colours.size() != size_t(std::count_if(colourOf.begin(), colourOf.end(), [](int c) { return c >= 0; }))) {
    return "two entries for one colour";
  }
  return "";
}

std::string patternsFault(const std::vector<uint8_t>& tiles, const Cutting& c,
                          const std::vector<bool>& used) {
  const size_t size = 32 * c.spriteTiles;
  std::set<std::vector<uint8_t>> patterns;
  for (size_t at = 0; at < tiles.size(); at += size) {
    patterns.insert(std::vector<uint8_t>(tiles.begin() + long(at), tiles.begin() + long(at + size)));
  }
  // A set keeps equal patterns once, so a smaller count means a repeat.
  if (patterns.size() != tiles.size() / size) return "TILES holds a pattern twice";
  for (size_t n = 0; n < used.size(); ++n) {
    if (!used[n]) return "sprite pattern " + std::to_string(n) + " unused";
  }
  // The sum is one past the last tile number: base 250 with 6 tiles ends at 255 and passes, with 7
  // it fails.
  if (c.base + tiles.size() / 32 > 256) return "tile numbers past 255";
  return "";
}

// The expected drawing of a sheet gathered by the picture reader: indices
// 0 to 15 as they are (0 transparent), anything else by its colours.
void expectedOf(smsimage::CellColours& picture, Truth& truth) {
  truth.width = picture.width;
  truth.height = picture.height;
  // Indices count as they stand only if none is above 15; one higher index makes the whole sheet
  // go by colours.
  const bool byIndices = picture.indexed && picture.largestIndex <= 15;
  if (!byIndices && picture.indexed) smsimage::numberColours(picture);
  truth.expected.resize(picture.values.size());
  for (size_t n = 0; n < picture.values.size(); ++n) {
    const unsigned v = picture.values[n];
    if (byIndices) {
      truth.expected[n] = v == 0 ? -1 : int(v);
    } else if (v >= picture.colours.size() || picture.colours[v].transparent) {
      truth.expected[n] = -1;
    } else {
      const std::vector<uint8_t> byte =
          smsimage::paletteFileBytes(picture.console, {picture.colours[v].colour});
      // Adding 256 keeps colours apart from indices for compare: palette byte 0x3F becomes 319.
      truth.expected[n] = 256 + byte[0];
    }
  }
}

}  // namespace

// Fills `truth` only when it returns true; false means that the sheet cannot be opened or that the
// reader refuses it. The file stays open until the colours are gathered, because the reader takes
// its bands from it.
bool truthOf(const std::string& sheetFile, Truth& truth) {
  FILE* file = std::fopen(sheetFile.c_str(), "rb");
  if (file == nullptr) return false;
  smsimage::PictureReader reader;
  smsimage::CellColours picture;
  smsimage::PictureFault fault = reader.open(file);
  if (!smsimage::failed(fault)) {
    fault = smsimage::gatherCellColours(reader, smsimage::Console::masterSystem, picture);
  }
  std::fclose(file);
  if (smsimage::failed(fault)) return false;
  expectedOf(picture, truth);
  return true;
}

std::string judge(const Settings& s, const Truth& sheet, const Outputs& out) {
  const Cutting c = cuttingOf(s, sheet);
  if (s.palette && out.palette.size() != 16) return "a palette of " + std::to_string(out.palette.size());
  std::vector<uint8_t> tiles;
  std::vector<Table> tables;
  std::string fault = tilesOf(s, out.tiles, tiles);
  if (fault.empty()) fault = s.source ? sourceTables(out.frames, tables) : binaryTables(out.frames, tables);
  if (!fault.empty()) return fault;
  const size_t frames = framesOf(c, sheet);
  // Must hold before the loop below, which takes one table for each frame.
  if (tables.size() != frames) {
    return std::to_string(tables.size()) + " tables for " + std::to_string(frames) + " frames";
  }
  if (s.source && !(fault = headerFault(out.header, frames, tiles.size() / 32)).empty()) return fault;
  std::vector<int> drawn(sheet.expected.size(), -1);
  // One mark a sprite pattern, not a tile, so a tall pattern counts once.
  std::vector<bool> used(tiles.size() / 32 / c.spriteTiles, false);
  for (size_t n = 0; n < frames && fault.empty(); ++n) {
    fault = drawFrame(tables[n], n, c, sheet, tiles, used, drawn);
  }
  // Without --palette an empty text is passed, and compare then only asks that entries and colours
  // match one to one.
  if (fault.empty()) fault = compare(drawn, sheet.expected, s.palette ? out.palette : "");
  if (fault.empty()) fault = patternsFault(tiles, c, used);
  return fault;
}

}  // namespace spritecheck
