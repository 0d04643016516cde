// The TILES file's bytes: raw, or in a compressed tile format that a
// console-side loader unpacks straight into video memory, chosen by the
// path's ending (the one place that choice is made).
#include "psgcompr.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

bool endsWith(const std::string& path, const std::string& ending) {
  return path.size() >= ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::vector<uint8_t> tilesFileBytes(const std::string& path, const std::vector<uint8_t>& tiles) {
  return endsWith(path, ".psgcompr") ? psgCompress(tiles) : tiles;
}

}  // namespace spritecut
