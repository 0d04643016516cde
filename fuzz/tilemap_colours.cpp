// A picture read by its colours, checked apart from the program's code:
// refused when a colour must be exact and is not, or when trying every
// assignment of the cells' sets of colours to two palettes of 16 (with
// transparency in both) finds none; taken when one is found and the tiles
// cannot pass the limit. A success must draw every opaque pixel in its
// nearest console colour and every transparent one in entry 0, each
// palette's entries one colour each, no tile twice.
#include <algorithm>
#include <map>
#include <set>

#include "colour_oracle.hpp"
#include "tilemap_expect.hpp"

namespace tilemapcheck {

namespace {

// Each pixel's colour key: its nearest console colour, or transparency.
constexpr unsigned transparentKey = 0x10000;

unsigned keyOf(const uint8_t* c, bool gameGear) {
  return c[3] < 128 ? transparentKey : colouroracle::nearestColour(c[0], c[1], c[2], gameGear);
}

struct CellSets {
  std::vector<uint64_t> sets;  // a bit a colour, numbered as first seen
  uint64_t transparent = 0;    // its bit, when there is transparency
  size_t colours = 0;          // opaque ones
};

CellSets cellSets(const Picture& p, bool gameGear) {
  CellSets c;
  const size_t width = size_t(p.image.width), across = width / 8;
  c.sets.assign(across * size_t(p.image.height / 8), 0);
  std::map<unsigned, unsigned> numbers;
  for (size_t n = 0; n < p.rgba.size() / 4; ++n) {
    const unsigned key = keyOf(&p.rgba[4 * n], gameGear);
    const unsigned number = numbers.emplace(key, unsigned(numbers.size())).first->second;
    const uint64_t bit = uint64_t{1} << std::min(number, 63u);
    if (key == transparentKey) c.transparent = bit;
    c.sets[(n / width / 8) * across + n % width / 8] |= bit;
  }
  c.colours = numbers.size() - (c.transparent != 0 ? 1 : 0);
  return c;
}

// 1: a choice exists; 0: none; -1: too many sets to try here.
int choiceExists(const CellSets& c) {
  if (c.colours + (c.transparent != 0 ? 2 : 0) > 32) return 0;
  return colouroracle::choiceFor(c.sets, c.sets.size(), c.transparent, 16);
}

// The most tiles the cells can make: one for each cell whose colours, pixel
// by pixel, no earlier cell has (also flipped); one palette's entries follow
// from the colours.
size_t mostTiles(const Picture& p, bool gameGear, bool flip) {
  const size_t width = size_t(p.image.width);
  std::set<std::vector<unsigned>> seen;
  size_t count = 0;
  for (size_t y = 0; y < size_t(p.image.height); y += 8) {
    for (size_t x = 0; x < width; x += 8) {
      std::vector<unsigned> ways[4];
      for (size_t row = 0; row < 8; ++row) {
        for (size_t k = 0; k < 8; ++k) {
          for (int w = 0; w < 4; ++w) {
            const size_t yy = y + ((w & 2) ? 7 - row : row), xx = x + ((w & 1) ? 7 - k : k);
            ways[w].push_back(keyOf(&p.rgba[4 * (yy * width + xx)], gameGear));
          }
        }
      }
      bool known = false;
      for (int w = 0; w < (flip ? 4 : 1); ++w) known = known || seen.count(ways[w]) != 0;
      if (!known) {
        seen.insert(ways[0]);
        ++count;
      }
    }
  }
  return count;
}

bool anyMoved(const Picture& p, bool gameGear) {
  const unsigned step = gameGear ? 17 : 85;
  for (size_t n = 0; n < p.rgba.size(); n += 4) {
    const uint8_t* c = &p.rgba[n];
    if (c[3] >= 128 && (c[0] % step != 0 || c[1] % step != 0 || c[2] % step != 0)) return true;
  }
  return false;
}

}  // namespace

void expectByColours(const Settings& s, const Inputs& in, Expected& e) {
  e.byIndex = false;
  if (s.exactColours && anyMoved(in.image, s.gameGear)) {
    e.refusal = "a colour is not a console colour, with --exact-colours";
    return;
  }
  if (s.paletteIn) {
    e.eitherWay = true;
    e.refusal = "the palettes given may not hold the picture";
    return;
  }
  const int choice = choiceExists(cellSets(in.image, s.gameGear));
  if (choice == 0) {
    e.refusal = "no choice of two palettes holds the cells";
    return;
  }
  const size_t most = size_t(e.base) + in.tileset.size() / 32 + mostTiles(in.image, s.gameGear, s.flip);
  if (choice < 0 || most > size_t(e.maxTiles)) {
    e.eitherWay = true;
    e.refusal = choice < 0 ? "too many sets of colours to try every choice here"
                           : "the tiles may pass the limit";
  }
}

namespace {

// The entry each pixel shows, 0 to 15, and its palette, from the tiles.
struct Shown {
  std::vector<uint8_t> entry;
  std::vector<uint8_t> palette;
};

Shown shownPixels(const Picture& p, const Expected& e, const std::vector<uint8_t>& known,
                  const std::vector<uint16_t>& entries) {
  const size_t width = size_t(p.image.width), across = width / 8;
  Shown shown{std::vector<uint8_t>(p.rgba.size() / 4), std::vector<uint8_t>(p.rgba.size() / 4)};
  for (size_t cell = 0; cell < entries.size(); ++cell) {
    const uint16_t entry = entries[cell];
    const Pattern tile = tileAt(known, (entry & 0x1FFu) - unsigned(e.base));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const size_t n = (cell / across * 8 + size_t(y)) * width + cell % across * 8 + size_t(x);
        shown.entry[n] = uint8_t(pixelOf(tile, entry & 0x200 ? 7 - x : x, entry & 0x400 ? 7 - y : y));
        shown.palette[n] = entry & 0x800 ? 1 : 0;
      }
    }
  }
  return shown;
}

// Each palette's entries one colour each and each colour one entry; the
// transparent pixels entry 0, and no opaque one with it when there are any.
std::string coloursFault(const Settings& s, const Picture& p, const Shown& shown,
                         std::map<std::pair<int, unsigned>, unsigned>& colourOfEntry) {
  std::map<std::pair<int, unsigned>, unsigned> entryOfColour;
  bool transparency = false;
  for (size_t n = 0; n < shown.entry.size(); ++n) transparency |= p.rgba[4 * n + 3] < 128;
  for (size_t n = 0; n < shown.entry.size(); ++n) {
    const unsigned key = keyOf(&p.rgba[4 * n], s.gameGear);
    const int palette = shown.palette[n];
    const std::string at = "pixel " + std::to_string(n) + ": ";
    if (key == transparentKey) {
      if (shown.entry[n] != 0) return at + "transparent, not entry 0";
      continue;
    }
    if (transparency && shown.entry[n] == 0) return at + "opaque in the transparent entry 0";
    const auto e = entryOfColour.emplace(std::pair{palette, key}, shown.entry[n]).first;
    const auto c = colourOfEntry.emplace(std::pair{palette, unsigned(shown.entry[n])}, key).first;
    if (e->second != shown.entry[n]) return at + "a colour in two entries of one palette";
    if (c->second != key) return at + "an entry of two colours";
  }
  return "";
}

std::string paletteFileFault(const Settings& s, const std::vector<uint16_t>& entries,
                             const std::map<std::pair<int, unsigned>, unsigned>& colourOfEntry,
                             const std::string& file) {
  const bool sprite = std::any_of(entries.begin(), entries.end(),
                                  [](uint16_t entry) { return (entry & 0x800) != 0; });
  const size_t width = s.gameGear ? 2 : 1;
  if (file.size() != (sprite ? 32u : 16u) * width) {
    return "palette of " + std::to_string(file.size()) + " bytes";
  }
  for (const auto& [place, colour] : colourOfEntry) {
    const size_t at = (16 * size_t(place.first) + place.second) * width;
    const unsigned written = uint8_t(file[at]) | (width == 2 ? unsigned(uint8_t(file[at + 1])) << 8 : 0u);
    if (written != colour) return "palette entry " + std::to_string(at / width) + " not its colour";
  }
  return "";
}

// A sprite-palette cell that the background palette's colours hold.
std::string choiceFault(const Settings& s, const Picture& p, const Shown& shown) {
  if (s.paletteIn) return "";
  std::set<unsigned> background;
  for (size_t n = 0; n < shown.entry.size(); ++n) {
    if (shown.palette[n] == 0) background.insert(keyOf(&p.rgba[4 * n], s.gameGear));
  }
  const size_t width = size_t(p.image.width);
  std::map<size_t, bool> held;  // sprite cells: all their colours in the background's
  for (size_t n = 0; n < shown.entry.size(); ++n) {
    if (shown.palette[n] == 0) continue;
    const size_t cell = (n / width / 8) * (width / 8) + n % width / 8;
    const auto h = held.emplace(cell, true).first;
    h->second = h->second && background.count(keyOf(&p.rgba[4 * n], s.gameGear)) != 0;
  }
  for (const auto& [cell, fits] : held) {
    if (fits) return "the sprite-palette cell " + std::to_string(cell) + " fits the background palette";
  }
  return "";
}

// No new tile equal to a known one, as drawn or (with flips) flipped.
std::string tilesFault(const Settings& s, const std::vector<uint8_t>& known, size_t fromTileset) {
  std::set<Pattern> seen;
  for (size_t j = 0; j < known.size() / 32; ++j) {
    const Pattern tile = tileAt(known, j);
    const Pattern across = flippedAcross(tile);
    const Pattern ways[4] = {tile, across, flippedUpsideDown(tile), flippedUpsideDown(across)};
    if (j >= fromTileset) {
      for (int w = 0; w < (s.flip ? 4 : 1); ++w) {
        if (seen.count(ways[w]) != 0) return "new tile " + std::to_string(j) + " made twice";
      }
    }
    seen.insert(tile);
  }
  return "";
}

}  // namespace

std::string judgeByColours(const Settings& s, const Inputs& in, const Expected& e,
                           const std::vector<uint8_t>& tiles, const std::vector<uint16_t>& entries,
                           const std::string& palette) {
  std::vector<uint8_t> known = in.tileset;
  known.insert(known.end(), tiles.begin(), tiles.end());
  for (size_t cell = 0; cell < entries.size(); ++cell) {
    const uint16_t entry = entries[cell];
    const std::string at = "entry " + std::to_string(cell) + ": ";
    if (entry & 0xE000) return at + "bits 13-15 not clear";
    const unsigned number = entry & 0x1FF;
    if (number < unsigned(e.base) || number >= unsigned(e.maxTiles)) return at + "tile number out of range";
    if (number - unsigned(e.base) >= known.size() / 32) return at + "tile number past the known tiles";
    if (!s.flip && (entry & 0x600) != 0) return at + "flipped with --no-flip";
    const bool priority = s.priority || (!e.priorityCells.empty() && e.priorityCells[cell]);
    if (bool(entry & 0x1000) != priority) return at + "priority bit wrong";
  }
  const Shown shown = shownPixels(in.image, e, known, entries);
  std::map<std::pair<int, unsigned>, unsigned> colourOfEntry;
  std::string fault = coloursFault(s, in.image, shown, colourOfEntry);
  if (fault.empty() && s.palette) fault = paletteFileFault(s, entries, colourOfEntry, palette);
  if (fault.empty()) fault = choiceFault(s, in.image, shown);
  if (fault.empty()) fault = tilesFault(s, known, in.tileset.size() / 32);
  return fault;
}

}  // namespace tilemapcheck
