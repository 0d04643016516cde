// tilemap: a picture to its unique tiles, a name table and a palette.
//
//   tilemap [OPTION]... IMAGE TILES MAP
//
// The run: inputs opened; outputs checked (writable, none naming another or
// an input); inputs read; cells matched; every output written, or none.
#include <signal.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "color.hpp"
#include "tilemap.hpp"

namespace {

using smsimage::Image;
using smsimage::ImageParts;

constexpr size_t maxCompressedMapWidth = 256;

// The inputs named on the command line, closed however the run ends.
struct Inputs {
  std::vector<Input> list;
  ~Inputs() {
    for (Input& input : list) closeInput(input);
  }
  // Opens `path` and returns its place in the list, or -1.
  int open(const std::optional<std::string>& path) {
    if (!path) return -1;
    list.emplace_back();
    return openInput(*path, list.back()) == 0 ? int(list.size() - 1) : -2;
  }
};

std::vector<uint8_t> paletteBytes(const Image& image, bool spritePalette) {
  std::vector<uint8_t> bytes;
  for (size_t n = 0; n < (spritePalette ? 32u : 16u); ++n) {
    bytes.push_back(smsimage::colorByte(image, n));
  }
  return bytes;
}

// The inputs' contents: the picture, the mask's cells, the tileset.
struct Read {
  Image image;
  std::vector<uint8_t> priorityCells;
  std::vector<uint8_t> tileset;
};

int readInputs(const Options& o, Inputs& inputs, int tileset, int mask, Read& read) {
  const ImageParts parts = o.palette ? ImageParts::both : ImageParts::pixels;
  if (readPicture(inputs.list[0], parts, read.image) != 0) return 1;
  if (isCompressedMap(o.map) && size_t(read.image.width / 8) > maxCompressedMapWidth) {
    return fail(o.map, "a .stmcompr map is at most 256 cells wide; the image is " +
                           std::to_string(read.image.width / 8));
  }
  if (mask >= 0) {
    Image maskImage;
    if (readPicture(inputs.list[size_t(mask)], ImageParts::pixels, maskImage) != 0 ||
        maskCells(maskImage, read.image, *o.priorityMask, read.priorityCells) != 0) {
      return 1;
    }
  }
  return tileset >= 0 ? readTileset(inputs.list[size_t(tileset)], read.tileset) : 0;
}

int run(const Options& o) {
  Inputs inputs;
  const int image = inputs.open(o.image);
  const int tileset = image < 0 ? -2 : inputs.open(o.tileset);
  const int mask = tileset < -1 ? -2 : inputs.open(o.priorityMask);
  if (image < 0 || tileset < -1 || mask < -1) return 1;
  std::vector<Output> outputs(o.palette ? 3 : 2);
  outputs[0].path = o.tiles;
  outputs[1].path = o.map;
  if (o.palette) outputs[2].path = *o.palette;
  Read read;
  Tiling tiling;
  if (prepareOutputs(outputs, inputs.list) != 0 ||
      readInputs(o, inputs, tileset, mask, read) != 0 ||
      tileCells(read.image, o.image, o, read.tileset, read.priorityCells, tiling) != 0) {
    return 1;
  }
  outputs[0].bytes = tilesFileBytes(o.tiles, tiling.newTiles);
  outputs[1].bytes = mapFileBytes(o.map, tiling.entries, size_t(read.image.width / 8));
  if (o.palette) outputs[2].bytes = paletteBytes(read.image, tiling.spritePalette);
  return writeOutputs(outputs);
}

}  // namespace

int main(int argc, char** argv) {
  // A pipe closed at its far end is a failed write, reported as one.
  signal(SIGPIPE, SIG_IGN);
  Options options;
  switch (parseCommandLine(argc, argv, options)) {
    case Parsed::answered:
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Parsed::refused:
      return 1;
    case Parsed::run:
      break;
  }
  try {
    return run(options);
  } catch (const std::bad_alloc&) {
    return fail(options.image, "out of memory");
  }
}
