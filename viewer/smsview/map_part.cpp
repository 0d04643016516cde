/*
 * Cuts a screenful out of a map held as one run of entries and places it in a full name table at
 * the window's first cell. partOf measures the map, checks the starting cell and clips the size;
 * only then can placeCells copy without leaving the window.
 */
#include "map_part.hpp"

#include <algorithm>
#include <string>

namespace smsview {

namespace {

bool inMap(const MapPart& p) {
  const bool xInside = p.x < p.mapAcross;
  // An empty map has no rows; cell row 0 still passes and gives a part 0 cells high.
  const bool yInside = p.y < p.mapDown || (p.y == 0 && p.mapDown == 0);
  return xInside && yInside;
}

void placeCells(const Art& art, const Window& w, MapPart& p) {
  p.nameTable.assign(std::size_t(nameTableAcross) * nameTableDown, 0);
  for (int row = 0; row < p.down; ++row) {
    for (int column = 0; column < p.across; ++column) {
      const std::size_t from = std::size_t(p.y + row) * std::size_t(art.width) + std::size_t(p.x + column);
      const std::size_t to = std::size_t(w.top + row) * nameTableAcross + std::size_t(w.left + column);
      // A short last row leaves its missing cells at entry 0.
      if (from < art.entries.size()) p.nameTable[to] = art.entries[from];
    }
  }
}

}  // namespace

Fault partOf(const Art& art, const Options& o, const Window& w, MapPart& p) {
  p.mapAcross = art.width;
  // Rounded up: 33 entries at width 32 make 2 rows. The width must not be 0.
  p.mapDown = long((art.entries.size() + std::size_t(art.width) - 1) / std::size_t(art.width));
  p.x = o.atX;
  p.y = o.atY;
  if (!inMap(p)) {
    Fault f = fault(Why::atOutside, o.names, o.atText);
    f.detail = std::to_string(p.mapAcross) + " x " + std::to_string(p.mapDown);
    return f;
  }
  p.across = int(std::min<long>(p.mapAcross - p.x, w.across));
  p.down = int(std::min<long>(p.mapDown - p.y, w.down));
  placeCells(art, w, p);
  return {};
}

int defaultBase(const std::vector<uint16_t>& entries) {
  const bool allHigh = std::all_of(entries.begin(), entries.end(),
                                   [](uint16_t e) { return (e & 0x100) != 0; });
  return allHigh ? 256 : 0;
}

}  // namespace smsview
