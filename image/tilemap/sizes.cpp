// --sizes: what every format makes of the run's tiles and map, smallest
// first, so that a Makefile's author can pick the endings.
//
//   tiles FORMAT SUFFIX SIZE [NOTE]     then    map FORMAT SUFFIX SIZE
//
// SIZE in bytes; a format that cannot hold the data has "-" and the reason
// instead, after every size.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "file_formats.hpp"
#include "tilemap.hpp"

namespace {

struct Line {
  std::string text;
  bool refused = false;
  size_t size = 0;
};

Line lineOf(const char* kind, FormatName name, const Encoded& e) {
  Line l;
  l.text = std::string(kind) + " " + name.name + " " + name.suffix + " ";
  l.refused = !e.refusal.empty();
  l.size = e.bytes.size();
  l.text += l.refused ? "- " + e.refusal : std::to_string(l.size) + (e.note.empty() ? "" : " " + e.note);
  return l;
}

void printSorted(std::vector<Line> lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return a.refused != b.refused ? b.refused : (!a.refused && a.size < b.size);
  });
  for (const Line& l : lines) std::printf("%s\n", l.text.c_str());
}

}  // namespace

int printSizes(const Tiling& tiling, size_t across) {
  std::vector<Line> tiles, map;
  for (const TileFormat f : tileFormats())
    tiles.push_back(lineOf("tiles", nameOf(f), encodeTiles(f, {tiling.newTiles, tiling.madeAt, across})));
  for (const MapFormat f : mapFormats())
    map.push_back(lineOf("map", nameOf(f), encodeMap(f, tiling.entries, across)));
  printSorted(tiles);
  printSorted(map);
  if (std::fflush(stdout) != 0) return failWithErrno("standard output", errno);
  return 0;
}
