// tilemap: a picture to its unique tiles, a name table and a palette.
//
//   tilemap [OPTION]... IMAGE TILES MAP
//
// The run: inputs opened; outputs checked (writable, none naming another or
// an input); inputs read; the cells' palettes chosen; cells matched; every
// output written, or none; then the warning, if any colour was moved.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "cleanup.hpp"
#include "file_formats.hpp"
#include "tilemap.hpp"

namespace {

using smsimage::CellColours;

// The inputs named on the command line, closed however the run ends: the
// image first, then the tileset, the mask and the palettes when they are
// given.
struct Inputs {
  std::vector<Input> list;
  int tileset = -1;  // place in the list, or -1
  int mask = -1;
  int paletteIn = -1;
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
  if (o.paletteIn && openNext(*o.paletteIn, inputs, inputs.paletteIn) != 0) return 1;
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

// The inputs' contents: the picture, the mask's cells, the tileset, the
// palettes given.
struct Read {
  CellColours picture;
  std::vector<uint8_t> priorityCells;
  std::vector<uint8_t> tileset;
  std::vector<smsimage::ConsoleColour> given;
};

int readInputs(const Options& o, Inputs& inputs, Read& read) {
  if (readPicture(inputs.list[0], o.console(), read.picture) != 0) return 1;
  // Before the rest is read: the map's format cannot take the picture.
  const std::string tooWide = stmWidthRefusal(size_t(read.picture.width / 8));
  if (!o.sizes && mapFormatOf(o.map) == MapFormat::stm && !tooWide.empty()) return fail(o.map, tooWide);
  if (inputs.mask >= 0 &&
      readMask(inputs.list[size_t(inputs.mask)], read.picture, read.priorityCells) != 0) {
    return 1;
  }
  if (inputs.tileset >= 0 && readTileset(inputs.list[size_t(inputs.tileset)], read.tileset) != 0) {
    return 1;
  }
  if (inputs.paletteIn < 0) return 0;
  return readPaletteIn(inputs.list[size_t(inputs.paletteIn)], o.console(), read.given);
}

// TILES and MAP in the formats their paths ask for (refused when the format
// cannot hold them), then the palette; all written, or none.
int writeFiles(const Options& o, const Read& read, const Colouring& colouring, const Tiling& tiling,
               common::Outputs& outputs) {
  const size_t across = size_t(read.picture.width / 8);
  const Encoded tiles = encodeTiles(tileFormatOf(o.tiles), {tiling.newTiles, tiling.madeAt, across});
  if (!tiles.refusal.empty()) return fail(o.tiles, tiles.refusal);
  const Encoded map = encodeMap(mapFormatOf(o.map), tiling.entries, across);
  if (!map.refusal.empty()) return fail(o.map, map.refusal);
  std::vector<std::vector<uint8_t>> contents = {tiles.bytes, map.bytes};
  if (o.palette) contents.push_back(paletteOutput(o, read.picture, colouring, tiling.spritePalette));
  if (failWith(outputs.writeWhole(contents)) != 0) return 1;
  // Written all the same, with one line for a file that needs care.
  if (tiles.warn) fail(o.tiles, tiles.note);
  return 0;
}

int run(const Options& o) {
  Inputs inputs;
  if (openInputs(o, inputs) != 0) return 1;
  common::Outputs outputs("tilemap");
  Read read;
  Colouring colouring;
  Tiling tiling;
  if ((!o.sizes && prepareOutputs(o, inputs, outputs) != 0) || readInputs(o, inputs, read) != 0 ||
      colourCells(o, read.given, read.picture, colouring) != 0 ||
      tileCells(read.picture, colouring, o, read.tileset, read.priorityCells, tiling) != 0) {
    return 1;
  }
  const int status = o.sizes ? printSizes(tiling, size_t(read.picture.width / 8))
                             : writeFiles(o, read, colouring, tiling, outputs);
  // Said once the run has succeeded: the colours it moved.
  if (status == 0 && !colouring.warning.empty()) warn(o.image, colouring.warning);
  return status;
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
