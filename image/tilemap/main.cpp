// tilemap: a picture to its unique tiles, a name table and a palette.
//
//   tilemap [OPTION]... IMAGE TILES MAP
//
// The run: inputs opened; outputs checked (writable, none naming another or
// an input); inputs read; cells matched; every output written, or none.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "cleanup.hpp"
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
};

// Opens `path` at the end of the list and sets `place` to it.
int openNext(const std::string& path, Inputs& inputs, int& place) {
  inputs.list.emplace_back();
  place = int(inputs.list.size() - 1);
  return openInputPath(path, inputs.list.back());
}

int openInputs(const Options& o, Inputs& inputs) {
  int image;
  if (openNext(o.image, inputs, image) != 0) return 1;
  if (o.tileset && openNext(*o.tileset, inputs, inputs.tileset) != 0) return 1;
  if (o.priorityMask && openNext(*o.priorityMask, inputs, inputs.mask) != 0) return 1;
  return 0;
}

// The outputs in the order TILES, MAP, PAL, checked against the inputs and
// each other before anything is read.
int prepareOutputs(const Options& o, const Inputs& inputs, common::Outputs& outputs) {
  outputs.add(o.tiles);
  outputs.add(o.map);
  if (o.palette) outputs.add(*o.palette);
  std::vector<common::Outputs::Named> named;
  for (const Input& input : inputs.list) named.push_back({input.path(), input.id()});
  return failWith(outputs.prepare(named));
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
  common::Outputs outputs("tilemap");
  Read read;
  Tiling tiling;
  if (prepareOutputs(o, inputs, outputs) != 0 || readInputs(o, inputs, read) != 0 ||
      tileCells(read.image, o.image, o, read.tileset, read.priorityCells, tiling) != 0) {
    return 1;
  }
  std::vector<std::vector<uint8_t>> contents;
  contents.push_back(tilesFileBytes(o.tiles, tiling.newTiles));
  contents.push_back(mapFileBytes(o.map, tiling.entries, size_t(read.image.width / 8)));
  if (o.palette) contents.push_back(paletteBytes(read.image, tiling.spritePalette));
  return failWith(outputs.writeWhole(contents));
}

}  // namespace

int main(int argc, char** argv) {
  // A pipe closed at its far end is a failed write, reported as one.
  common::ignoreBrokenPipe();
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
