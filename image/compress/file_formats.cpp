// The bytes of TILES and MAP in each format: raw, or in the formats that the
// console's loaders unpack straight into video memory.
#include "file_formats.hpp"

#include <algorithm>

#include "aplib.hpp"
#include "bpp_tiles.hpp"
#include "psgcompr.hpp"
#include "stc0compr.hpp"
#include "stc4compr.hpp"
#include "stmcompr.hpp"
#include "zx7.hpp"

namespace {

constexpr size_t kMostStmWidth = 256;

bool endsWith(const std::string& path, const std::string& ending) {
  return path.size() >= ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

std::vector<uint8_t> rawMap(const std::vector<uint16_t>& entries) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * entries.size());
  for (const uint16_t entry : entries) {
    bytes.push_back(uint8_t(entry & 0xFF));
    bytes.push_back(uint8_t(entry >> 8));
  }
  return bytes;
}

Encoded refused(const std::string& reason) { return {{}, reason, ""}; }

std::string at(size_t x, size_t y) { return "x " + std::to_string(x) + ", y " + std::to_string(y); }

// "the cell at x 8, y 16 holds WHAT V at x 11, y 18": the cell that made
// the misfit's tile (stored as drawn, so its pixels are the tile's).
std::string misfitPlace(const NewTiles& tiles, const BppMisfit& m, const std::string& what) {
  const size_t cell = tiles.madeAt[m.tile];
  const size_t x = cell % tiles.across * 8, y = cell / tiles.across * 8;
  return "the cell at " + at(x, y) + " holds " + what + std::to_string(m.value) + " at " + at(x + m.x, y + m.y);
}

Encoded oneBpp(const NewTiles& tiles) {
  if (tiles.patterns.empty()) {
    return refused("no new tiles, and the .1bpp loader takes a size of 0 as 65536 bytes");
  }
  const BppTiles t = oneBppTiles(tiles.patterns);
  if (t.misfit) {
    const BppMisfit& m = *t.misfit;
    return refused(".1bpp tiles hold two pixel values; " + misfitPlace(tiles, m, "a third, ") + " (after " +
                   std::to_string(m.held[0]) + " and " + std::to_string(m.held[1]) + ")");
  }
  return {t.bytes, "", "color0 " + std::to_string(t.color0) + ", color1 " + std::to_string(t.color1)};
}

Encoded twoBpp(const NewTiles& tiles) {
  if (tiles.patterns.empty()) {
    return refused("no new tiles, and the .2bpp loader runs on through video memory with a size of 0");
  }
  const BppTiles t = twoBppTiles(tiles.patterns);
  if (t.misfit) return refused(".2bpp tiles hold pixel values 0 to 3; " + misfitPlace(tiles, *t.misfit, ""));
  return {t.bytes, "", ""};
}

// The to-VRAM loader's stream, or, where the tiles allow none, the RAM
// loader's with a warning. No tiles: an empty file (no stream of no data).
Encoded aplibTiles(const std::vector<uint8_t>& patterns) {
  const AplibTiles t = aplibCompressTiles(patterns);
  if (!t.loadThroughRam) return {t.stream, "", ""};
  return {t.stream, "",
          "must be loaded through RAM (SMS_decompressaPLib, then copied to video memory): no aPLib stream of "
          "these tiles loads right straight to video memory whatever the caller leaves in the alternate carry",
          true};
}

}  // namespace

const std::vector<TileFormat>& tileFormats() {
  static const std::vector<TileFormat> all = {TileFormat::raw,   TileFormat::psgaiden, TileFormat::stc0,
                                              TileFormat::stc4,  TileFormat::zx7,      TileFormat::aplib,
                                              TileFormat::oneBpp, TileFormat::twoBpp};
  return all;
}

const std::vector<MapFormat>& mapFormats() {
  static const std::vector<MapFormat> all = {MapFormat::raw, MapFormat::stm, MapFormat::zx7, MapFormat::aplib};
  return all;
}

FormatName nameOf(TileFormat format) {
  switch (format) {
    case TileFormat::psgaiden: return {"psgaiden", ".psgcompr"};
    case TileFormat::stc0: return {"stc0", ".stc0compr"};
    case TileFormat::stc4: return {"stc4", ".stc4compr"};
    case TileFormat::zx7: return {"zx7", ".zx7"};
    case TileFormat::aplib: return {"aplib", ".aplib"};
    case TileFormat::oneBpp: return {"1bpp", ".1bpp"};
    case TileFormat::twoBpp: return {"2bpp", ".2bpp"};
    case TileFormat::raw: break;
  }
  return {"raw", ".bin"};
}

FormatName nameOf(MapFormat format) {
  switch (format) {
    case MapFormat::stm: return {"stm", ".stmcompr"};
    case MapFormat::zx7: return {"zx7", ".zx7"};
    case MapFormat::aplib: return {"aplib", ".aplib"};
    case MapFormat::raw: break;
  }
  return {"raw", ".bin"};
}

TileFormat tileFormatOf(const std::string& path) {
  for (const TileFormat f : tileFormats())
    if (f != TileFormat::raw && endsWith(path, nameOf(f).suffix)) return f;
  return TileFormat::raw;
}

MapFormat mapFormatOf(const std::string& path) {
  for (const MapFormat f : mapFormats())
    if (f != MapFormat::raw && endsWith(path, nameOf(f).suffix)) return f;
  return MapFormat::raw;
}

Encoded encodeTiles(TileFormat format, const NewTiles& tiles) {
  switch (format) {
    // No tiles: an empty file, which no load must read (a count of 0 makes
    // the loader unpack 65536 tiles).
    case TileFormat::psgaiden: return {psgCompress(tiles.patterns), "", ""};
    // No tiles: the end byte alone, a load of 0 tiles.
    case TileFormat::stc0: return {stc0Compress(tiles.patterns), "", ""};
    case TileFormat::stc4: return {stc4Compress(tiles.patterns), "", ""};
    // No tiles: an empty file, which no load must read (the loaders always
    // write a first byte: there is no stream of no data).
    case TileFormat::zx7: return {zx7Compress(tiles.patterns), "", ""};
    case TileFormat::aplib: return aplibTiles(tiles.patterns);
    case TileFormat::oneBpp: return oneBpp(tiles);
    case TileFormat::twoBpp: return twoBpp(tiles);
    case TileFormat::raw: break;
  }
  return {tiles.patterns, "", ""};
}

std::string stmWidthRefusal(size_t width) {
  if (width <= kMostStmWidth) return "";
  return "a .stmcompr map is at most 256 cells wide; the image is " + std::to_string(width);
}

Encoded encodeMap(MapFormat format, const std::vector<uint16_t>& entries, size_t width) {
  // ZX7 and aPLib maps go to RAM (SMS_decompressZX7, SMS_decompressaPLib);
  // a map of no cells is an empty file, as no stream holds no data.
  if (format == MapFormat::raw) return {rawMap(entries), "", ""};
  if (format == MapFormat::zx7) return {zx7Compress(rawMap(entries)), "", ""};
  if (format == MapFormat::aplib) return {aplibCompress(rawMap(entries)), "", ""};
  const std::string tooWide = stmWidthRefusal(width);
  if (!tooWide.empty()) return refused(tooWide);
  // A picture 0 cells wide has no entries; any width from 1 up describes it.
  return {stmCompress(entries, std::max<size_t>(width, 1)), "", ""};
}
