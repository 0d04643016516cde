// The outputs of a run that succeeded, checked first for what every such run
// must leave (whole tiles or a valid compressed file, a name table of one
// entry per cell with bits 13-15 clear and tile numbers in range, the
// picture drawn again from them, a 16- or 32-byte palette), then, for a
// picture read by its indices, against the tiling worked out here; one read
// by its colours is judged by tilemap_colours.cpp.
#include <algorithm>

#include "psg_decoder.hpp"
#include "stm_decoder.hpp"
#include "tilemap_expect.hpp"

namespace tilemapcheck {

namespace {

using smsimage::Image;

std::vector<uint8_t> bytesOf(const std::string& file) { return {file.begin(), file.end()}; }

// The new tiles TILES holds, or what is wrong with it.
std::string readTiles(const Settings& s, const std::string& file, std::vector<uint8_t>& tiles) {
  if (!s.psgTiles) {
    if (file.size() % 32 != 0) return "TILES of " + std::to_string(file.size()) + " bytes";
    tiles = bytesOf(file);
    return "";
  }
  try {
    tiles = smsdecode::decodePsg(bytesOf(file));
  } catch (const smsdecode::LoadError& e) {
    return std::string("TILES is no valid .psgcompr file: ") + e.what();
  }
  return "";
}

// The entries MAP holds, or what is wrong with it.
std::string readMap(const Settings& s, const std::string& file, const Image& image,
                    std::vector<uint16_t>& entries) {
  const size_t columns = size_t(image.width / 8), cells = columns * size_t(image.height / 8);
  if (s.stmMap) {
    smsdecode::StmMap map;
    try {
      map = smsdecode::decodeStm(bytesOf(file));
    } catch (const smsdecode::LoadError& e) {
      return std::string("MAP is no valid .stmcompr file: ") + e.what();
    }
    if (map.width != std::max<size_t>(columns, 1)) {
      return "MAP of width " + std::to_string(map.width);
    }
    entries = map.entries;
  } else {
    for (size_t at = 0; at + 1 < file.size(); at += 2) {
      entries.push_back(uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8));
    }
    if (file.size() % 2 != 0) return "MAP of an odd length";
  }
  if (entries.size() != cells) {
    return "MAP of " + std::to_string(entries.size()) + " entries for " +
           std::to_string(cells) + " cells";
  }
  return "";
}

// One entry's bits, apart from which tile it names.
std::string entryFault(const Settings& s, const Expected& e, size_t knownTiles, size_t cell,
                       uint16_t entry, bool spriteCell) {
  const std::string at = "entry " + std::to_string(cell) + " (" + std::to_string(entry) + "): ";
  const unsigned number = entry & 0x1FF;
  if (entry & 0xE000) return at + "bits 13-15 not clear";
  if (number < unsigned(e.base) || number >= unsigned(e.maxTiles)) {
    return at + "tile number out of range";
  }
  if (number - unsigned(e.base) >= knownTiles) return at + "tile number past the known tiles";
  if (!s.flip && (entry & 0x600) != 0) return at + "flipped with --no-flip";
  if (bool(entry & 0x800) != spriteCell) return at + "sprite palette bit not the cell's half";
  const bool priority = s.priority || (!e.priorityCells.empty() && e.priorityCells[cell]);
  if (bool(entry & 0x1000) != priority) return at + "priority bit wrong";
  return "";
}

bool spriteCellAt(const Image& image, int32_t x, int32_t y) {
  return smsimage::rowFromTop(image, y)[x] >= 16;  // a cell's indices are all on one side
}

// The cell drawn from its entry's tile and flips, against the picture.
bool drawsCell(const Pattern& tile, uint16_t entry, const Image& image, int32_t x, int32_t y) {
  const bool across = entry & 0x200, upsideDown = entry & 0x400;
  for (int row = 0; row < 8; ++row) {
    const uint8_t* pixels = smsimage::rowFromTop(image, y + row) + x;
    for (int k = 0; k < 8; ++k) {
      if (pixelOf(tile, across ? 7 - k : k, upsideDown ? 7 - row : row) != (pixels[k] & 15u)) {
        return false;
      }
    }
  }
  return true;
}

// Every entry's bits, and the picture drawn again from TILES and MAP.
std::string entriesFault(const Settings& s, const Inputs& in, const Expected& e,
                         const std::vector<uint8_t>& tiles, const std::vector<uint16_t>& entries) {
  const Image& image = in.image.image;
  std::vector<uint8_t> known = in.tileset;
  known.insert(known.end(), tiles.begin(), tiles.end());
  size_t cell = 0;
  for (int32_t y = 0; y < (image.width > 0 ? image.height : 0); y += 8) {
    for (int32_t x = 0; x < image.width; x += 8, ++cell) {
      const uint16_t entry = entries[cell];
      const std::string fault =
          entryFault(s, e, known.size() / 32, cell, entry, spriteCellAt(image, x, y));
      if (!fault.empty()) return fault;
      const Pattern tile = tileAt(known, (entry & 0x1FFu) - unsigned(e.base));
      if (!drawsCell(tile, entry, image, x, y)) {
        return "the cell at x " + std::to_string(x) + ", y " + std::to_string(y) +
               " is not drawn by its entry";
      }
    }
  }
  return "";
}

std::string paletteFault(const Settings& s, const Expected& e, const std::vector<uint16_t>& entries,
                         const std::string& file) {
  const bool sprite = std::any_of(entries.begin(), entries.end(),
                                  [](uint16_t entry) { return (entry & 0x800) != 0; });
  if (file.size() != (sprite ? 32u : 16u) * (s.gameGear ? 2 : 1)) {
    return "palette of " + std::to_string(file.size()) + " bytes";
  }
  if (bytesOf(file) != e.palette) return "palette bytes not the colour table's";
  return "";
}

}  // namespace

std::string judge(const Settings& s, const Inputs& in, const Expected& e, const Outputs& out) {
  if (e.unchecked) return "";
  std::vector<uint8_t> tiles;
  std::vector<uint16_t> entries;
  std::string fault = readTiles(s, out.tiles, tiles);
  if (fault.empty()) fault = readMap(s, out.map, in.image.image, entries);
  if (!e.byIndex) {
    return fault.empty() ? judgeByColours(s, in, e, tiles, entries, out.palette) : fault;
  }
  if (fault.empty()) fault = entriesFault(s, in, e, tiles, entries);
  if (fault.empty() && s.palette) fault = paletteFault(s, e, entries, out.palette);
  if (!fault.empty()) return fault;
  if (tiles != e.newTiles) return "the new tiles are not the lowest-numbered matches'";
  if (entries != e.entries) return "the entries are not the lowest-numbered matches'";
  return "";
}

}  // namespace tilemapcheck
