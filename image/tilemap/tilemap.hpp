// tilemap: a picture in; its unique 8 x 8 tiles, a Master System name
// table and optionally its palette out, all or nothing.
//
// Every failure is one line on standard error, "tilemap: PATH: reason"
// (or "tilemap: reason" for the command line), and exit status 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cell_colours.hpp"
#include "cell_palettes.hpp"
#include "input_file.hpp"
#include "outputs.hpp"

struct Options {
  std::string image;
  std::string tiles;
  std::string map;
  std::optional<std::string> palette;
  std::optional<std::string> tileset;
  std::optional<std::string> priorityMask;
  int32_t base = 0;        // number of the first tile
  int32_t maxTiles = 448;  // tile numbers from this one up are refused
  bool flip = true;
  bool priority = false;
  bool sizes = false;  // --sizes: no TILES or MAP; print every format's size
  std::optional<std::string> paletteIn;  // --palette-in
  bool byColour = false;                 // --by-colour
  bool exactColours = false;             // --exact-colours
  bool gameGear = false;                 // --gg
  smsimage::Console console() const {
    return gameGear ? smsimage::Console::gameGear : smsimage::Console::masterSystem;
  }
};

enum class Parsed { run, answered, refused };

// Reads the command line into `options`. --help and --version are answered
// here (answered); a refused command line has had its message.
Parsed parseCommandLine(int argc, char** argv, Options& options);

// Messages. Each returns 1, the exit status of a failed run.
int fail(const std::string& path, const std::string& reason);
int failWithErrno(const std::string& path, int error);
// "tilemap: PATH: warning: reason", for a run that goes on.
void warn(const std::string& path, const std::string& reason);

// An input named on the command line, opened (common/input_file.hpp).
using Input = common::Input;

// Opens `path` for reading.
int openInputPath(const std::string& path, Input& input);

// Reads the picture from an opened input, band by band, into its values
// and cell colours. Closes the input.
int readPicture(Input& input, smsimage::Console console, smsimage::CellColours& picture);

// Reads a priority mask the same way: one flag per cell, reading order, set
// where the mask has a non-zero index, or an opaque colour other than black.
int readMask(Input& input, const smsimage::CellColours& picture, std::vector<uint8_t>& cells);

// Reads --palette-in: 16 or 32 console colours, from a palette file or an
// indexed picture's table. Closes the input.
int readPaletteIn(Input& input, smsimage::Console console,
                  std::vector<smsimage::ConsoleColour>& colours);

// Reads a tileset: 32-byte patterns, the length a multiple of 32. Closes
// the input.
int readTileset(Input& input, std::vector<uint8_t>& tiles);

// How the cells are coloured: by their indices (an indexed picture using
// indices 0 to 31 only, read as tilemap always has), or by their colours.
struct Colouring {
  bool byIndex = false;
  smsimage::CellPalettes palettes;  // by colours
  std::string warning;              // said once the run has succeeded
};

// Picks the way and, by colours, the palettes: chosen, or the given ones
// (`given` empty when --palette-in is not). Makes the picture's values its
// colour numbers when it is read by colours.
int colourCells(const Options& options, const std::vector<smsimage::ConsoleColour>& given,
                smsimage::CellColours& picture, Colouring& colouring);

// The palette file's bytes: 16 colours, or 32 when a cell uses the sprite
// palette.
std::vector<uint8_t> paletteOutput(const Options& options, const smsimage::CellColours& picture,
                                   const Colouring& colouring, bool spritePalette);

// What the cells of the picture became.
struct Tiling {
  std::vector<uint8_t> newTiles;     // 32 bytes each, in the order made
  std::vector<size_t> madeAt;        // for each new tile, the cell it was made from
  std::vector<uint16_t> entries;     // one per cell, reading order
  bool spritePalette = false;        // some cell uses it
};

// Cuts the picture into cells and matches each against the known tiles.
// `priorityCells` is empty or has one flag per cell.
int tileCells(const smsimage::CellColours& picture, const Colouring& colouring,
              const Options& options, const std::vector<uint8_t>& tileset,
              const std::vector<uint8_t>& priorityCells, Tiling& tiling);

// Words a failure of the common library as tilemap's message.
int failWith(const common::Failure& failure);

// --sizes: every format's size for the tiles and the map, one line each,
// smallest first, on standard output. Returns the exit status.
int printSizes(const Tiling& tiling, size_t across);
