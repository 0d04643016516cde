// The TILES file: raw, or in a format that a console-side loader unpacks
// straight into video memory, chosen by the path's ending as tilemap
// chooses it (file_formats.hpp).
#include "file_formats.hpp"
#include "spritecut.hpp"

namespace spritecut {

Refusal tilesFile(const std::string& path, const Cut& cut, std::vector<uint8_t>& bytes) {
  const Encoded file =
      encodeTiles(tileFormatOf(path), NewTiles{cut.tiles, cut.madeAt, cut.across});
  if (!file.refusal.empty()) return Refusal{path, file.refusal};
  bytes = file.bytes;
  return {};
}

}  // namespace spritecut
