#include "unpack.hpp"

#include "aplib_decoder.hpp"
#include "bpp_decoder.hpp"
#include "file_formats.hpp"
#include "psg_decoder.hpp"
#include "stc0_decoder.hpp"
#include "stc4_decoder.hpp"
#include "stm_decoder.hpp"
#include "zx7_decoder.hpp"

namespace smsview {

namespace {

Fault unpackFault(const std::string& path, const std::string& packing, std::size_t at,
                  const std::string& reason) {
  Fault f = fault(Why::unpack, path, packing);
  f.number = long(at);
  f.detail = reason;
  return f;
}

// Runs `decode`, turning what a decoder throws into the fault that says
// where the file does not unpack.
template <typename Decode>
Fault unpacked(const std::string& path, const std::string& packing, Decode decode) {
  try {
    decode();
  } catch (const smsdecode::LoadError& e) {
    return unpackFault(path, packing, e.at, e.reason);
  }
  return {};
}

// What the console's loader puts in video memory for a pattern file of
// `format` (`colors`: a .1bpp file's two values). aPLib through the RAM
// loader, which every stream tilemap writes loads right.
std::vector<uint8_t> loaded(TileFormat format, const std::vector<uint8_t>& file, int color0,
                            int color1) {
  switch (format) {
    case TileFormat::psgaiden: return smsdecode::decodePsg(file);
    case TileFormat::stc0: return smsdecode::decodeStc0(file);
    case TileFormat::stc4: return smsdecode::decodeStc4(file).bytes;
    case TileFormat::zx7: return smsdecode::decodeZx7(file, mostPatternBytes + 1);
    case TileFormat::aplib:
      return smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram, mostPatternBytes + 1);
    case TileFormat::oneBpp: return smsdecode::decode1bpp(file, uint8_t(color0), uint8_t(color1));
    case TileFormat::twoBpp: return smsdecode::decode2bpp(file);
    case TileFormat::raw: break;
  }
  return file;
}

}  // namespace

Fault entriesFrom(const std::string& path, const std::vector<uint8_t>& bytes, std::vector<uint16_t>& entries) {
  if (bytes.size() % 2 != 0) return fault(Why::oddNames, path);
  entries.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return {};
}

std::string patternPacking(const std::string& path) {
  const TileFormat format = tileFormatOf(path);
  return format == TileFormat::raw ? "" : nameOf(format).suffix;
}

std::string namePacking(const std::string& path) {
  const MapFormat format = mapFormatOf(path);
  return format == MapFormat::raw ? "" : nameOf(format).suffix;
}

bool packingHoldsWidth(const std::string& packing) { return packing == ".stmcompr"; }

// The count, then at most 33 bytes a tile (an encoding byte and four
// planes of 8) for PS Gaiden; the other formats write at most 5 bytes for
// 4 (STC0, STC4) or 9 bits a byte (ZX7, aPLib), and twice the raw data
// bounds them all.
std::size_t mostPackedPatternBytes(const std::string& packing) {
  return packing == ".psgcompr" ? 2 + 33 * mostTiles : 2 * mostPatternBytes + 64;
}

// The width and end bytes, then at worst 3 bytes an entry (a one-run
// setter and a literal run of one, for entries whose high bytes alternate);
// ZX7 and aPLib take at most 9 bits a byte.
std::size_t mostPackedNameBytes(std::size_t entries) { return 2 + 3 * entries; }

Fault unpackPatterns(const std::string& path, const std::string& packing,
                     const std::vector<uint8_t>& file, int color0, int color1,
                     std::vector<uint8_t>& tiles) {
  const TileFormat format = tileFormatOf(path);
  if (format == TileFormat::oneBpp && color0 < 0) return fault(Why::needsColors, path);
  return unpacked(path, packing, [&] { tiles = loaded(format, file, color0, color1); });
}

Fault unpackNames(const std::string& path, const std::string& packing,
                  const std::vector<uint8_t>& file, std::size_t mostEntries,
                  std::vector<uint16_t>& entries, int& width) {
  const MapFormat format = mapFormatOf(path);
  std::vector<uint8_t> bytes;
  const Fault f = unpacked(path, packing, [&] {
    if (format == MapFormat::stm) {
      smsdecode::StmMap map = smsdecode::decodeStm(file, mostEntries);
      entries = std::move(map.entries);
      width = int(map.width);
      return;
    }
    const std::size_t most = 2 * mostEntries + 1;
    bytes = format == MapFormat::zx7 ? smsdecode::decodeZx7(file, most)
                                     : smsdecode::decodeAplib(file, smsdecode::AplibLoader::Ram, most);
  });
  if (f || format == MapFormat::stm) return f;
  return entriesFrom(path, bytes, entries);
}

}  // namespace smsview
