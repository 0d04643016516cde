/*
 * Builds test pictures, runs the tilemap program on them and works out by slow, direct means what
 * its output files should hold. Cells become an indexed or coloured picture, that picture becomes
 * the bytes of an image file, and runOn turns those into Outputs read back from a temporary
 * directory. rebuild then decodes tiles and map into pixel indices, which countTiles and
 * expectDrawnByColours compare with the source. For pictures with too many colours, cellColourSets
 * feeds a search over palette assignments, which predicts whether a run is refused and at which
 * cell. The helpers share no state beyond the files in that directory.
 */
#include "tilemap_support.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "png_expect.hpp"
#include "png_writer.hpp"

namespace tilemaptest {
namespace {

// The cell must hold 64 indices and x and y must lie in 0 to 7, as nothing is checked here.
uint8_t at(const Cell& cell, int x, int y) { return cell[size_t(8 * y + x)]; }

// The cell a 32-byte pattern draws, values 0 to 15.
Cell cellOf(const std::string& pattern) {
  return pngtest::indicesOfTiles(pattern, 8, 8);
}

// Decodes to pixels, flips those and encodes again, so no bit trick on the packed bytes has to be
// trusted. The two flips commute, so their order does not matter.
std::string flippedPattern(const std::string& pattern, bool h, bool v) {
  Cell cell = cellOf(pattern);
  if (h) cell = across(cell);
  if (v) cell = upsideDown(cell);
  return patternOf(cell);
}

// Cuts the file into 32-byte tiles; a shorter remainder is dropped, so 70 bytes give two tiles and
// an empty file none.
std::vector<std::string> tilesIn(const std::string& file) {
  std::vector<std::string> tiles;
  for (size_t n = 0; n + 32 <= file.size(); n += 32) tiles.push_back(file.substr(n, 32));
  return tiles;
}

// x and y are the pixel position of the block's top left corner, not cell numbers, and the whole
// block must lie inside the picture.
Cell cellAt(const std::vector<uint8_t>& indices, uint32_t width, uint32_t x, uint32_t y) {
  Cell cell;
  for (uint32_t row = 0; row < 8; ++row) {
    const auto start = indices.begin() + long((y + row) * width + x);
    cell.insert(cell.end(), start, start + 8);
  }
  return cell;
}

}  // namespace

// Here `across` is the number of cells in a row and must not be 0; it hides the flip function of
// the same name.
Indexed pictureOf(const std::vector<Cell>& cells, uint32_t across,
                  std::vector<uint8_t> rgb) {
  Indexed p;
  p.width = 8 * across;
  // Rounds up to whole rows of cells: 5 cells, 2 across, give (5 + 1) / 2 = 3 rows, so 24 pixels.
  p.height = 8 * uint32_t((cells.size() + across - 1) / across);
  // Index 0 stays wherever the last row has no cell to fill it.
  p.indices.assign(size_t(p.width) * p.height, 0);
  for (size_t n = 0; n < cells.size(); ++n) {
    const uint32_t x0 = 8 * uint32_t(n % across), y0 = 8 * uint32_t(n / across);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        p.indices[(y0 + y) * p.width + x0 + x] = at(cells[n], x, y);
      }
    }
  }
  // The default table has 256 different colours: red is n * 85 modulo 256, and as 85 is odd no two
  // entries share a red value (3 gives 255, 4 gives 84).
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

// Meant for indices 0 to 15, which become 16 to 31; the pattern's low 4 bits stay as they were.
Cell sprite(const Cell& cell) {
  Cell out = cell;
  for (uint8_t& index : out) index = uint8_t(index + 16);
  return out;
}

// Seed 0 starts its rows 0 1 2 ... and 2 3 4 ...; seeds count modulo 16, so seed 16 gives seed 0's
// cell again.
Cell lopsided(unsigned seed) {
  // Index (seed + x + 2y) mod 16: no flip maps a row of 8 different values
  // or a column stepping by 2 onto itself, nor one seed's cell onto another's.
  Cell cell(64);
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 0; x < 8; ++x) cell[8 * y + x] = uint8_t((seed + x + 2 * y) % 16);
  }
  return cell;
}

// Such a cell equals all its own flips, unlike a lopsided one.
Cell solid(unsigned index) { return Cell(64, uint8_t(index)); }

std::string bitmapFile(const Indexed& picture) {
  return pngtest::bitmapOf(picture.indices, picture.width, picture.height, picture.rgb);
}

std::string patternOf(const Cell& cell) { return pngtest::tilesOf(cell, 8, 8); }

// Low byte first: entry 0x0A05 is written as 05 0A.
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
  // Comparing n + 1 with the size, rather than n with size - 1, keeps an empty map from wrapping
  // round; an odd last byte is ignored.
  for (size_t n = 0; n + 1 < map.size(); n += 2) {
    // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
    // extend its sign over the high bits.
    entries.push_back(uint16_t(uint8_t(map[n]) | uint8_t(map[n + 1]) << 8));
  }
  return entries;
}

Outputs runOn(const runner::TempDir& dir, const std::string& image,
              const std::vector<std::string>& options, bool palette) {
  runner::writeFile(dir.file("image"), image);
  std::vector<std::string> args = options;
  if (palette) args.push_back("--palette=" + dir.file("palette.bin"));
  // The paths go last, after all options, in the order image, tiles, map.
  args.insert(args.end(), {dir.file("image"), dir.file("tiles.bin"), dir.file("map.bin")});
  Outputs o{runner::run(tilemap, args), "", "", ""};
  // Reads whatever is there after the run, whether it succeeded or not. Nothing is deleted
  // beforehand, so a file already in the directory shows up here if the run leaves it alone.
  for (auto [name, bytes] : {std::pair{"tiles.bin", &o.tiles}, std::pair{"map.bin", &o.map},
                             std::pair{"palette.bin", &o.palette}}) {
    if (runner::exists(dir.file(name))) *bytes = runner::readFile(dir.file(name));
  }
  return o;
}

std::vector<uint8_t> rebuild(const std::string& tiles, const std::string& map,
                             uint32_t width, uint32_t height, const std::string& tileset,
                             unsigned base) {
  // The tileset comes first, so number - base indexes this list directly: with base 256 and a
  // tileset of 3 tiles, 258 is the tileset's last tile and 259 the first of `tiles`.
  std::vector<std::string> known = tilesIn(tileset);
  for (const std::string& t : tilesIn(tiles)) known.push_back(t);
  std::vector<uint8_t> indices(size_t(width) * height, 0);
  const std::vector<uint16_t> entries = entriesOf(map);
  EXPECT_EQ(entries.size(), size_t(width / 8) * (height / 8));
  for (size_t n = 0; n < entries.size(); ++n) {
    const uint16_t e = entries[n];
    // Entry 0x0A05, for example, is tile 5 with bit 9 (flip left to right) and bit 11 (sprite
    // palette) set.
    const unsigned number = e & 0x1FF;
    EXPECT_EQ(e >> 13, 0) << "entry " << n;
    // The test against base must come first, as the unsigned subtraction would wrap for a smaller
    // number. A bad entry fails the test but leaves its cell at index 0, and the other cells are
    // still drawn.
    if (number < base || number - base >= known.size()) {
      ADD_FAILURE() << "entry " << n << " names tile " << number;
      continue;
    }
    // Shifts bind tighter than &, so these pick out bit 9 for h and bit 10 for v.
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

// Width and height must be multiples of 8, as whole cells are read from the picture.
size_t countTiles(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height,
                  bool flips, const std::string& tileset) {
  std::vector<std::string> kept = tilesIn(tileset);
  const size_t fromTileset = kept.size();
  for (uint32_t y = 0; y < height; y += 8) {
    for (uint32_t x = 0; x < width; x += 8) {
      // A pattern keeps the low 4 bits of an index, so a cell and its sprite-palette twin count as
      // one tile.
      const std::string drawn = patternOf(cellAt(indices, width, x, y));
      std::vector<std::string> ways{drawn};
      if (flips) {
        for (auto [h, v] : {std::pair{true, false}, {false, true}, {true, true}}) {
          ways.push_back(flippedPattern(drawn, h, v));
        }
      }
      // Flipping the drawn cell is enough, as a flip undoes itself: if a kept tile flipped gives
      // this cell, this cell flipped the same way gives that tile.
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const std::string& t) {
        return std::find(ways.begin(), ways.end(), t) != ways.end();
      });
      if (!seen) kept.push_back(drawn);
    }
  }
  // The tileset's own tiles are taken off, including repeated ones, which were never merged.
  return kept.size() - fromTileset;
}

// --- pictures read by their colours ------------------------------------------

std::string pngOf(const Coloured& picture, bool rgb) {
  pngtest::Picture p;
  p.width = picture.width;
  p.height = picture.height;
  p.colorType = rgb ? pngtest::rgbType : pngtest::rgbaType;
  for (size_t n = 0; n < picture.rgba.size(); n += 4) {
    // With `rgb` the alpha byte is left out, so 3 samples of the 4 are copied for a pixel.
    p.samples.insert(p.samples.end(), picture.rgba.begin() + long(n),
                     picture.rgba.begin() + long(n + (rgb ? 3 : 4)));
  }
  return pngtest::encode(p);
}

namespace {

// Returns the level's number, not its value: with step 85, 127 gives 1 (42 from 85, 43 from 170)
// and 128 gives 2. Steps 85 and 17 are odd, so no whole value lies halfway between two levels.
unsigned nearestLevel(uint8_t v, unsigned step) {
  unsigned best = 0;
  for (unsigned level = 1; level * step <= 255; ++level) {
    const int here = int(level * step) - int(v), there = int(best * step) - int(v);
    if (std::abs(here) <= std::abs(there)) best = level;  // a tie to the higher
  }
  return best;
}

}  // namespace

unsigned nearestColour(uint8_t r, uint8_t g, uint8_t b, bool gameGear) {
  // Red takes the lowest bits: (255, 128, 0) has levels 3, 2, 0 and packs to 3 | 2 << 2 = 0x0B; on
  // the Game Gear the levels are 15, 8, 0 and the result is 0x8F.
  const unsigned step = gameGear ? 17 : 85, bits = gameGear ? 4 : 2;
  return nearestLevel(r, step) | nearestLevel(g, step) << bits | nearestLevel(b, step) << (2 * bits);
}

std::vector<unsigned> paletteColours(const std::string& palette, bool gameGear) {
  std::vector<unsigned> colours;
  for (size_t n = 0; n < palette.size(); n += gameGear ? 2 : 1) {
    // at() throws on a Game Gear palette of odd length, where [] would read past the colours.
    colours.push_back(gameGear ? unsigned(uint8_t(palette[n]) | uint8_t(palette.at(n + 1)) << 8)
                               : uint8_t(palette[n]));
  }
  return colours;
}

void expectDrawnByColours(const Outputs& o, const Coloured& picture, bool gameGear) {
  const std::vector<uint8_t> shown = rebuild(o.tiles, o.map, picture.width, picture.height);
  const std::vector<unsigned> palette = paletteColours(o.palette, gameGear);
  // These two are ASSERTs because the loops below index by these sizes; a failure returns from
  // this function but not from the calling test.
  ASSERT_TRUE(palette.size() == 16 || palette.size() == 32) << palette.size();
  ASSERT_EQ(shown.size() * 4, picture.rgba.size());
  size_t wrong = 0;
  for (size_t n = 0; n < shown.size(); ++n) {
    const uint8_t* c = &picture.rgba[4 * n];
    // With a palette file of 16 colours, a pixel drawn from the sprite palette is counted as wrong
    // here before it can index past the end.
    if (shown[n] >= palette.size()) {
      ++wrong;
    } else if (c[3] < 128) {
      // Entry 0 of either palette will do, so indices 0 and 16 both pass.
      wrong += shown[n] % 16 != 0;
    } else {
      // Compares colours, not entry numbers, so the order of the palette is left to the program.
      wrong += palette[shown[n]] != nearestColour(c[0], c[1], c[2], gameGear);
    }
  }
  EXPECT_EQ(wrong, 0u) << "pixels drawn in another colour";
  EXPECT_EQ(o.tiles.size() / 32, countTiles(shown, picture.width, picture.height, true));
  // The background palette's colours, as its cells use them.
  std::set<unsigned> background;
  const uint32_t across = picture.width / 8;
  std::vector<uint16_t> entries = entriesOf(o.map);
  for (size_t n = 0; n < shown.size(); ++n) {
    // The division by width gives the pixel row, the one by 8 the cell row: at width 16, pixel 130
    // is in row 8, column 2, so in cell 1 * 2 + 0 = 2.
    const size_t cell = (n / picture.width / 8) * across + n % picture.width / 8;
    if ((entries[cell] & 0x800) == 0) background.insert(palette[shown[n]]);
  }
  for (size_t cell = 0; cell < entries.size(); ++cell) {
    if ((entries[cell] & 0x800) == 0) continue;
    bool fits = true;
    for (uint32_t y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < 8; ++x) {
        const size_t n = (cell / across * 8 + y) * picture.width + cell % across * 8 + x;
        // Transparent pixels at entry 0 need no colour from the background palette, so they are
        // passed over. A sprite-palette cell made of nothing else therefore counts as fitting and
        // fails.
        if (shown[n] % 16 != 0 || picture.rgba[4 * n + 3] >= 128) {
          fits = fits && background.count(palette[shown[n]]) > 0;
        }
      }
    }
    EXPECT_FALSE(fits) << "cell " << cell << " fits the background palette";
  }
}

std::vector<uint64_t> cellColourSets(const Coloured& picture, int& transparent, size_t& colours,
                                     bool gameGear) {
  std::map<unsigned, size_t> numbers;
  transparent = -1;
  const uint32_t across = picture.width / 8;
  std::vector<uint64_t> sets(size_t(across) * (picture.height / 8), 0);
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* c = &picture.rgba[4 * (size_t(y) * picture.width + x)];
      // Colours take at most 12 bits, so 0x10000 cannot be mistaken for one.
      const unsigned key = c[3] < 128 ? 0x10000 : nearestColour(c[0], c[1], c[2], gameGear);
      // The size is taken before the insertion, so a new key gets the next free number, while
      // emplace leaves a known key's number alone.
      const auto found = numbers.emplace(key, numbers.size()).first;
      if (key == 0x10000) transparent = int(found->second);
      // Numbers from 63 up share the top bit, which keeps the shift below 64; the sets tell
      // colours apart exactly for up to 64 keys.
      sets[(y / 8) * across + x / 8] |= uint64_t{1} << std::min<size_t>(found->second, 63);
    }
  }
  colours = numbers.size() - (transparent >= 0 ? 1 : 0);
  return sets;
}

namespace {

unsigned bits(uint64_t m) { return unsigned(__builtin_popcountll(m)); }

// Every assignment of the sets from `at` on, given the two palettes so far.
bool assignable(const std::vector<uint64_t>& sets, size_t at, uint64_t first, uint64_t second,
                std::set<std::tuple<size_t, uint64_t, uint64_t>>& refuted) {
  if (at == sets.size()) return true;
  // What follows depends on nothing but the position and the two palettes, so a state that failed
  // once fails again; without this memory the search could double at each set.
  if (refuted.count({at, first, second}) != 0) return false;
  const uint64_t s = sets[at];
  bool found = false;
  // A set already inside a palette costs no room there, so trying it elsewhere could not help and
  // no branch is needed.
  if ((s & ~first) == 0 || (s & ~second) == 0) {
    found = assignable(sets, at + 1, first, second, refuted);
  } else {
    // Tries the first palette, then the second, each time only if the union stays within 16
    // colours. A set of more than 16 fits neither, so the search fails.
    found = (bits(first | s) <= 16 && assignable(sets, at + 1, first | s, second, refuted)) ||
            (bits(second | s) <= 16 && assignable(sets, at + 1, first, second | s, refuted));
  }
  if (!found) refuted.insert({at, first, second});
  return found;
}

// Looks at the first `count` cells. `free` is the transparency bit or 0; it joins each set and
// starts off both palettes, so transparency uses one of the 16 places in each.
bool shareable(const std::vector<uint64_t>& cells, size_t count, uint64_t free) {
  std::vector<uint64_t> distinct;
  for (size_t n = 0; n < count; ++n) {
    if (std::find(distinct.begin(), distinct.end(), cells[n] | free) == distinct.end()) {
      distinct.push_back(cells[n] | free);
    }
  }
  // Only the sets no other holds need a choice; the largest first.
  std::vector<uint64_t> most;
  for (const uint64_t s : distinct) {
    // Whichever palette takes t also holds its subset s, so leaving s out cannot change the
    // answer.
    const bool held = std::any_of(distinct.begin(), distinct.end(), [&](uint64_t t) {
      return t != s && (s & ~t) == 0;
    });
    if (!held) most.push_back(s);
  }
  // Large sets fill the palettes early, so hopeless branches tend to end sooner.
  std::sort(most.begin(), most.end(), [](uint64_t a, uint64_t b) { return bits(a) > bits(b); });
  std::set<std::tuple<size_t, uint64_t, uint64_t>> refuted;
  return assignable(most, 0, free, free, refuted);
}

}  // namespace

// Halving works because adding cells never makes an impossible share-out possible. With 8 cells
// and the first failure at 5, the middles are 3, 5 and 4, and the range closes on 5.
long firstCellWithoutChoice(const std::vector<uint64_t>& cells, int transparent) {
  const uint64_t free = transparent >= 0 ? uint64_t{1} << transparent : 0;
  // An empty list is shareable and leaves here, so size() - 1 below cannot wrap.
  if (shareable(cells, cells.size(), free)) return -1;
  size_t low = 0, high = cells.size() - 1;  // the cells up to `high` have no choice
  while (low < high) {
    const size_t middle = (low + high) / 2;
    // The second argument is a count, so middle + 1 takes in the cell at `middle` itself.
    if (shareable(cells, middle + 1, free)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return long(high);
}

// `cell` must be a real cell number, not the -1 that stands for a picture that can be shared out.
std::string noChoiceMessage(const std::vector<uint64_t>& cells, int transparent, size_t colours,
                            uint32_t width, long cell) {
  const uint64_t free = transparent >= 0 ? uint64_t{1} << transparent : 0;
  // Turns the cell number into pixels: cell 35 at width 256 has 32 cells a row, so x 24, y 8.
  const std::string at = "x " + std::to_string(8 * (size_t(cell) % (width / 8))) + ", y " +
                         std::to_string(8 * (size_t(cell) / (width / 8)));
  // Transparency is not counted as a colour but takes a place: 16 colours beside it are too many,
  // while 16 without it just fit.
  const unsigned own = bits(cells[size_t(cell)] & ~free), room = free != 0 ? 15 : 16;
  const std::string beside = free != 0 ? " and transparency" : "";
  if (own > room) {
    return "the cell at " + at + " has " + std::to_string(own) + " colours" + beside +
           "; a palette holds " + std::to_string(room) + beside;
  }
  return "the picture's " + std::to_string(colours) + " colours" +
         (free != 0 ? " and transparency (entry 0 of both palettes)" : "") +
         " do not share out over two palettes of 16: no choice holds the cells up to the one at " +
         at;
}

bool refusedWithoutChoice(const Outputs& o, const Coloured& picture, const runner::TempDir& dir) {
  int transparent = -1;
  size_t colours = 0;
  // The sets are built with four levels a channel, so this suits runs without Game Gear colours.
  const std::vector<uint64_t> sets = cellColourSets(picture, transparent, colours);
  const long failing = firstCellWithoutChoice(sets, transparent);
  if (failing < 0) return false;
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " +
                              noChoiceMessage(sets, transparent, colours, picture.width, failing));
  return true;
}

}  // namespace tilemaptest
