// The part of the map that the screen shows: at most a screenful of cells
// from the map's cell X,Y on, put into the name table where the console's
// visible window begins. Cells of the window that the map does not reach
// hold entry 0.
#pragma once

#include <cstdint>
#include <vector>

#include "art.hpp"
#include "fault.hpp"
#include "options.hpp"

namespace smsview {

constexpr int nameTableAcross = 32;
constexpr int nameTableDown = 24;  // the rows a 192-line screen shows

// The console's visible window on the name table, in cells.
struct Window {
  int across, down;  // its size
  int left, top;     // its first cell
};
constexpr Window masterSystemWindow{32, 24, 0, 0};
constexpr Window gameGearWindow{20, 18, 6, 3};  // 160 x 144 pixels from (48, 24)

struct MapPart {
  long mapAcross = 0, mapDown = 0;  // the whole map, in cells
  long x = 0, y = 0;                // its first cell shown
  int across = 0, down = 0;         // cells shown
  std::vector<uint16_t> nameTable;  // nameTableAcross x nameTableDown entries, row by row

  // Whether some of the map is left out.
  bool cut() const { return across < mapAcross || down < mapDown; }
};

// Why::atOutside when --at names a cell the map does not have.
Fault partOf(const Art& art, const Options& options, const Window& window, MapPart& part);

// The base tile when none is given: 256 when every entry selects tile 256
// or more (an empty map included), else 0.
int defaultBase(const std::vector<uint16_t>& entries);

}  // namespace smsview
