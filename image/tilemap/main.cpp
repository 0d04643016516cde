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

// The inputs named on the command line, closed however the run ends: the
// image first, then the tileset and the mask when they are given.
struct Inputs {
  std::vector<Input> list;
  int tileset = -1;  // place in the list, or -1
  int mask = -1;
  ~Inputs() {
    for (Input& input : list) closeInput(input);
  }
};

// Opens `path` at the end of the list and sets `place` to it.
int openNext(const std::string& path, Inputs& inputs, int& place) {
  inputs.list.emplace_back();
  place = int(inputs.list.size() - 1);
  return openInput(path, inputs.list.back());
}

int openInputs(const Options& o, Inputs& inputs) {
  int image;
  if (openNext(o.image, inputs, image) != 0) return 1;
  if (o.tileset && openNext(*o.tileset, inputs, inputs.tileset) != 0) return 1;
  if (o.priorityMask && openNext(*o.priorityMask, inputs, inputs.mask) != 0) return 1;
  return 0;
}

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

int readInputs(const Options& o, Inputs& inputs, Read& read) {
  const ImageParts parts = o.palette ? ImageParts::both : ImageParts::pixels;
  if (readPicture(inputs.list[0], parts, read.image) != 0) return 1;
  if (isCompressedMap(o.map) && size_t(read.image.width / 8) > maxCompressedMapWidth) {
    return fail(o.map, "a .stmcompr map is at most 256 cells wide; the image is " +
                           std::to_string(read.image.width / 8));
  }
  if (inputs.mask >= 0) {
    Image maskImage;
    if (readPicture(inputs.list[size_t(inputs.mask)], ImageParts::pixels, maskImage) != 0 ||
        maskCells(maskImage, read.image, *o.priorityMask, read.priorityCells) != 0) {
      return 1;
    }
  }
  if (inputs.tileset < 0) return 0;
  return readTileset(inputs.list[size_t(inputs.tileset)], read.tileset);
}

int run(const Options& o) {
  Inputs inputs;
  if (openInputs(o, inputs) != 0) return 1;
  std::vector<Output> outputs(o.palette ? 3 : 2);
  outputs[0].path = o.tiles;
  outputs[1].path = o.map;
  if (o.palette) outputs[2].path = *o.palette;
  Read read;
  Tiling tiling;
  if (prepareOutputs(outputs, inputs.list) != 0 ||
      readInputs(o, inputs, read) != 0 ||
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
  } catch (const std::exception& e) {
    // The compressors' argument checks, which the run's own checks meet.
    return fail(options.image, e.what());
  }
}
