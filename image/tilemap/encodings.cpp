// The bytes of the TILES and MAP files: raw, or in the compressed formats
// that console-side loaders unpack straight into video memory, picked by
// the path's ending.
#include <algorithm>

#include "psgcompr.hpp"
#include "stmcompr.hpp"
#include "tilemap.hpp"

namespace {

bool endsWith(const std::string& path, const std::string& ending) {
  return path.size() >= ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool isCompressedMap(const std::string& path) { return endsWith(path, ".stmcompr"); }

std::vector<uint8_t> tilesFileBytes(const std::string& path,
                                    const std::vector<uint8_t>& tiles) {
  return endsWith(path, ".psgcompr") ? psgCompress(tiles) : tiles;
}

std::vector<uint8_t> mapFileBytes(const std::string& path,
                                  const std::vector<uint16_t>& entries, size_t width) {
  // A picture 0 cells wide has no entries; any width from 1 up describes it.
  if (isCompressedMap(path)) return stmCompress(entries, std::max<size_t>(width, 1));
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * entries.size());
  for (const uint16_t entry : entries) {
    bytes.push_back(uint8_t(entry & 0xFF));
    bytes.push_back(uint8_t(entry >> 8));
  }
  return bytes;
}
