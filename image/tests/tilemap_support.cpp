#include "tilemap_support.hpp"

#include <algorithm>
#include <filesystem>

#include "png_expect.hpp"

namespace tilemaptest {
namespace {

uint8_t at(const Cell& cell, int x, int y) { return cell[size_t(8 * y + x)]; }

// The cell a 32-byte pattern draws, values 0 to 15.
Cell cellOf(const std::string& pattern) {
  return pngtest::indicesOfTiles(pattern, 8, 8);
}

std::string flippedPattern(const std::string& pattern, bool h, bool v) {
  Cell cell = cellOf(pattern);
  if (h) cell = across(cell);
  if (v) cell = upsideDown(cell);
  return patternOf(cell);
}

std::vector<std::string> tilesIn(const std::string& file) {
  std::vector<std::string> tiles;
  for (size_t n = 0; n + 32 <= file.size(); n += 32) tiles.push_back(file.substr(n, 32));
  return tiles;
}

Cell cellAt(const std::vector<uint8_t>& indices, uint32_t width, uint32_t x, uint32_t y) {
  Cell cell;
  for (uint32_t row = 0; row < 8; ++row) {
    const auto start = indices.begin() + long((y + row) * width + x);
    cell.insert(cell.end(), start, start + 8);
  }
  return cell;
}

}  // namespace

Indexed pictureOf(const std::vector<Cell>& cells, uint32_t across,
                  std::vector<uint8_t> rgb) {
  Indexed p;
  p.width = 8 * across;
  p.height = 8 * uint32_t((cells.size() + across - 1) / across);
  p.indices.assign(size_t(p.width) * p.height, 0);
  for (size_t n = 0; n < cells.size(); ++n) {
    const uint32_t x0 = 8 * uint32_t(n % across), y0 = 8 * uint32_t(n / across);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        p.indices[(y0 + y) * p.width + x0 + x] = at(cells[n], x, y);
      }
    }
  }
  if (rgb.empty()) {
    for (unsigned n = 0; n < 256; ++n) {
      rgb.insert(rgb.end(), {uint8_t(n * 85), uint8_t(255 - n * 7), uint8_t(n * 40)});
    }
  }
  p.rgb = rgb;
  return p;
}

Cell across(const Cell& cell) {
  Cell out(64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) out[size_t(8 * y + x)] = at(cell, 7 - x, y);
  }
  return out;
}

Cell upsideDown(const Cell& cell) {
  Cell out(64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) out[size_t(8 * y + x)] = at(cell, x, 7 - y);
  }
  return out;
}

Cell sprite(const Cell& cell) {
  Cell out = cell;
  for (uint8_t& index : out) index = uint8_t(index + 16);
  return out;
}

Cell lopsided(unsigned seed) {
  // Index (seed + x + 2y) mod 16: no flip maps a row of 8 different values
  // or a column stepping by 2 onto itself, nor one seed's cell onto another's.
  Cell cell(64);
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 0; x < 8; ++x) cell[8 * y + x] = uint8_t((seed + x + 2 * y) % 16);
  }
  return cell;
}

Cell solid(unsigned index) { return Cell(64, uint8_t(index)); }

std::string bitmapFile(const Indexed& picture) {
  return pngtest::bitmapOf(picture.indices, picture.width, picture.height, picture.rgb);
}

std::string patternOf(const Cell& cell) { return pngtest::tilesOf(cell, 8, 8); }

std::string mapFile(const std::vector<uint16_t>& entries) {
  std::string file;
  for (uint16_t e : entries) {
    file.push_back(char(e & 0xFF));
    file.push_back(char(e >> 8));
  }
  return file;
}

std::vector<uint16_t> entriesOf(const std::string& map) {
  std::vector<uint16_t> entries;
  for (size_t n = 0; n + 1 < map.size(); n += 2) {
    entries.push_back(uint16_t(uint8_t(map[n]) | uint8_t(map[n + 1]) << 8));
  }
  return entries;
}

Outputs runOn(const runner::TempDir& dir, const std::string& image,
              const std::vector<std::string>& options, bool palette) {
  runner::writeFile(dir.file("image"), image);
  std::vector<std::string> args = options;
  if (palette) args.push_back("--palette=" + dir.file("palette.bin"));
  args.insert(args.end(), {dir.file("image"), dir.file("tiles.bin"), dir.file("map.bin")});
  Outputs o{runner::run(tilemap, args), "", "", ""};
  for (auto [name, bytes] : {std::pair{"tiles.bin", &o.tiles}, std::pair{"map.bin", &o.map},
                             std::pair{"palette.bin", &o.palette}}) {
    if (runner::exists(dir.file(name))) *bytes = runner::readFile(dir.file(name));
  }
  return o;
}

std::vector<uint8_t> rebuild(const std::string& tiles, const std::string& map,
                             uint32_t width, uint32_t height, const std::string& tileset,
                             unsigned base) {
  std::vector<std::string> known = tilesIn(tileset);
  for (const std::string& t : tilesIn(tiles)) known.push_back(t);
  std::vector<uint8_t> indices(size_t(width) * height, 0);
  const std::vector<uint16_t> entries = entriesOf(map);
  EXPECT_EQ(entries.size(), size_t(width / 8) * (height / 8));
  for (size_t n = 0; n < entries.size(); ++n) {
    const uint16_t e = entries[n];
    const unsigned number = e & 0x1FF;
    EXPECT_EQ(e >> 13, 0) << "entry " << n;
    if (number < base || number - base >= known.size()) {
      ADD_FAILURE() << "entry " << n << " names tile " << number;
      continue;
    }
    const Cell cell = cellOf(flippedPattern(known[number - base], e >> 9 & 1, e >> 10 & 1));
    const uint32_t x0 = 8 * uint32_t(n % (width / 8)), y0 = 8 * uint32_t(n / (width / 8));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        indices[(y0 + y) * width + x0 + x] = uint8_t(at(cell, x, y) + (e >> 11 & 1) * 16);
      }
    }
  }
  return indices;
}

size_t countTiles(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                  bool flips, const std::string& tileset) {
  std::vector<std::string> kept = tilesIn(tileset);
  const size_t fromTileset = kept.size();
  for (uint32_t y = 0; y < height; y += 8) {
    for (uint32_t x = 0; x < width; x += 8) {
      const std::string drawn = patternOf(cellAt(indices, width, x, y));
      std::vector<std::string> ways{drawn};
      if (flips) {
        for (auto [h, v] : {std::pair{true, false}, {false, true}, {true, true}}) {
          ways.push_back(flippedPattern(drawn, h, v));
        }
      }
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const std::string& t) {
        return std::find(ways.begin(), ways.end(), t) != ways.end();
      });
      if (!seen) kept.push_back(drawn);
    }
  }
  return kept.size() - fromTileset;
}

}  // namespace tilemaptest
