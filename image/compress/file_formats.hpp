// The formats tilemap and spritecut write tiles and maps in, picked by the
// path's ending, and what each makes of a run's tiles and name table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TileFormat { raw, psgaiden, stc0, stc4, zx7, aplib, oneBpp, twoBpp };
enum class MapFormat { raw, stm, zx7, aplib };

struct FormatName {
  const char* name;    // for --sizes
  const char* suffix;  // the ending that picks it (raw: any other; ".bin" shown)
};

// Every format, in the order --sizes lists equal sizes.
const std::vector<TileFormat>& tileFormats();
const std::vector<MapFormat>& mapFormats();
FormatName nameOf(TileFormat format);
FormatName nameOf(MapFormat format);

// The format a path's ending asks for (exactly the ending, lower case).
TileFormat tileFormatOf(const std::string& path);
MapFormat mapFormatOf(const std::string& path);

// A format's file for the run's data, or why the format cannot hold it.
struct Encoded {
  std::vector<uint8_t> bytes;
  std::string refusal;  // not empty: nothing to write; the reason
  std::string note;     // what a user of the file must know (1bpp's colours)
  bool warn = false;    // the note is a warning: a normal run prints it
};

// The new tiles (32 bytes each), with the cell each was made from (its
// number in reading order) and the picture's width in cells, to name the
// cell that breaks a format's rule.
struct NewTiles {
  const std::vector<uint8_t>& patterns;
  const std::vector<size_t>& madeAt;
  size_t across;
};

Encoded encodeTiles(TileFormat format, const NewTiles& tiles);

// The map's entries and width in cells (a picture 0 cells wide has none).
Encoded encodeMap(MapFormat format, const std::vector<uint16_t>& entries, size_t width);

// The refusal of a .stmcompr map `width` cells wide, or "" when it fits.
std::string stmWidthRefusal(size_t width);
