// Cells in reading order: each 8 x 8 cell's pattern is made, from the low 4
// bits of its indices (checking that it keeps to one palette half) or from
// its colours' entries in its palette, and looked up as drawn, then flipped
// left to right, upside down and both; a pattern found in none of these
// ways becomes a new tile.
#include <string>

#include "pattern.hpp"
#include "picture_words.hpp"
#include "tile_table.hpp"
#include "tilemap.hpp"

namespace {

using smsimage::CellColours;

constexpr uint64_t upperHalf = 0x1010101010101010ULL;  // indices 16 to 31

constexpr uint16_t acrossBit = 1u << 9;
constexpr uint16_t upsideDownBit = 1u << 10;
constexpr uint16_t spriteBit = 1u << 11;
constexpr uint16_t priorityBit = 1u << 12;

enum class Half { background, sprite, mixed };

const uint8_t* rowOf(const CellColours& picture, int32_t y) {
  return picture.values.data() + size_t(y) * size_t(picture.width);
}

// The palette half of the cell whose top-left pixel is at x, y, its
// indices being 0 to 31.
Half halfOf(const CellColours& picture, int32_t x, int32_t y) {
  uint64_t all = upperHalf, any = 0;
  for (int32_t row = 0; row < 8; ++row) {
    const uint64_t v = smsimage::loadEightPixels(rowOf(picture, y + row) + x);
    all &= v;
    any |= v;
  }
  if ((any & upperHalf) == 0) return Half::background;
  return (all & upperHalf) == upperHalf ? Half::sprite : Half::mixed;
}

// A cell's pattern and palette, or false when it is refused.
struct Cut {
  Pattern pattern;
  bool sprite = false;
};

bool cutByIndex(const CellColours& picture, const std::string& path, int32_t x, int32_t y,
                Cut& cut) {
  const Half half = halfOf(picture, x, y);
  if (half == Half::mixed) {
    fail(path, "the cell at " + smsimage::positionOf(x, y) +
                   " mixes indices 0-15 and 16-31 (background and sprite palettes)");
    return false;
  }
  for (int32_t row = 0; row < 8; ++row) {
    smsimage::encodeRow(rowOf(picture, y + row) + x, cut.pattern.data() + 4 * row);
  }
  cut.sprite = half == Half::sprite;
  return true;
}

void cutByColour(const CellColours& picture, const smsimage::CellPalettes& palettes, size_t cell,
                 int32_t x, int32_t y, Cut& cut) {
  const int palette = palettes.ofCell[cell];
  const std::array<uint8_t, 64>& entryOf = palettes.entryOf[size_t(palette)];
  for (int32_t row = 0; row < 8; ++row) {
    const uint8_t* numbers = rowOf(picture, y + row) + x;
    uint8_t entries[8];
    for (int k = 0; k < 8; ++k) entries[k] = entryOf[numbers[k] & 63];
    smsimage::encodeRow(entries, cut.pattern.data() + 4 * row);
  }
  cut.sprite = palette != 0;
}

struct Match {
  uint32_t number;  // counted from the first known tile
  uint16_t flips;
};

// The lowest-numbered known tile equal to the pattern as drawn, else
// flipped; a new tile when there is none.
Match match(const Pattern& tile, bool flip, TileTable& table) {
  int64_t found = table.find(tile);
  if (found >= 0) return {uint32_t(found), 0};
  if (flip) {
    const Pattern across = flippedAcross(tile);
    if ((found = table.find(across)) >= 0) return {uint32_t(found), acrossBit};
    const Pattern upsideDown = flippedUpsideDown(tile);
    if ((found = table.find(upsideDown)) >= 0) return {uint32_t(found), upsideDownBit};
    if ((found = table.find(flippedUpsideDown(across))) >= 0) {
      return {uint32_t(found), acrossBit | upsideDownBit};
    }
  }
  return {table.add(tile), 0};
}

int refuseTooMany(const std::string& path, const Options& o, size_t tileset,
                  size_t made) {
  const size_t needed = size_t(o.base) + tileset + made;
  return fail(path, "too many tiles: " + std::to_string(needed) + " needed (base " +
                        std::to_string(o.base) + " + " + std::to_string(tileset) +
                        " from the tileset + " + std::to_string(made) +
                        " new), at most " + std::to_string(o.maxTiles));
}

// The tileset's tiles, numbered from 0 in the table.
void addTileset(const std::vector<uint8_t>& tileset, TileTable& table) {
  for (size_t at = 0; at < tileset.size(); at += 32) {
    Pattern tile;
    std::copy(tileset.begin() + long(at), tileset.begin() + long(at + 32), tile.begin());
    table.add(tile);
  }
}

uint16_t entryOf(const Match& m, int32_t base, bool sprite, bool priority) {
  return uint16_t(((uint32_t(base) + m.number) & 0x1FF) | m.flips | (sprite ? spriteBit : 0) |
                  (priority ? priorityBit : 0));
}

}  // namespace

int tileCells(const CellColours& picture, const Colouring& colouring, const Options& options,
              const std::vector<uint8_t>& tileset, const std::vector<uint8_t>& priorityCells,
              Tiling& tiling) {
  TileTable table;
  addTileset(tileset, table);
  tiling.entries.reserve(size_t(picture.width / 8) * size_t(picture.height / 8));
  Cut cut;
  for (int32_t y = 0; y < picture.height; y += 8) {
    for (int32_t x = 0; x < picture.width; x += 8) {
      const size_t cell = tiling.entries.size();
      if (!colouring.byIndex) {
        cutByColour(picture, colouring.palettes, cell, x, y, cut);
      } else if (!cutByIndex(picture, options.image, x, y, cut)) {
        return 1;
      }
      const size_t known = table.size();
      const Match m = match(cut.pattern, options.flip, table);
      if (table.size() > known) tiling.madeAt.push_back(cell);
      const bool priority = options.priority || (!priorityCells.empty() && priorityCells[cell]);
      tiling.spritePalette = tiling.spritePalette || cut.sprite;
      tiling.entries.push_back(entryOf(m, options.base, cut.sprite, priority));
    }
  }
  const size_t fromTileset = tileset.size() / 32;
  if (table.size() > 0 && int64_t(options.base) + table.size() > options.maxTiles) {
    return refuseTooMany(options.image, options, fromTileset, table.size() - fromTileset);
  }
  for (size_t n = fromTileset; n < table.size(); ++n) {
    const Pattern& tile = table.tiles()[n];
    tiling.newTiles.insert(tiling.newTiles.end(), tile.begin(), tile.end());
  }
  return 0;
}
