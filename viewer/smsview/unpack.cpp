#include "unpack.hpp"

#include "psg_decoder.hpp"
#include "stm_decoder.hpp"

namespace smsview {

namespace {

bool endsWith(const std::string& path, const std::string& ending) {
  return path.size() > ending.size() &&
         path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

Fault unpackFault(const std::string& path, const std::string& packing, std::size_t at,
                  const std::string& reason) {
  Fault f = fault(Why::unpack, path, packing);
  f.number = long(at);
  f.detail = reason;
  return f;
}

}  // namespace

std::string patternPacking(const std::string& path) {
  return endsWith(path, ".psgcompr") ? ".psgcompr" : "";
}

std::string namePacking(const std::string& path) {
  return endsWith(path, ".stmcompr") ? ".stmcompr" : "";
}

// The count, then at most 33 bytes a tile (an encoding byte and four
// planes of 8).
std::size_t mostPackedPatternBytes(const std::string&) { return 2 + 33 * mostTiles; }

// The width and end bytes, then at worst 3 bytes an entry (a one-run
// setter and a literal run of one, for entries whose high bytes alternate).
std::size_t mostPackedNameBytes(std::size_t entries) { return 2 + 3 * entries; }

Fault unpackPatterns(const std::string& path, const std::string& packing,
                     const std::vector<uint8_t>& file, std::vector<uint8_t>& tiles) {
  try {
    tiles = smsdecode::decodePsg(file);
  } catch (const smsdecode::DecodeError& e) {
    return unpackFault(path, packing, e.at, e.what());
  }
  return {};
}

Fault unpackNames(const std::string& path, const std::string& packing,
                  const std::vector<uint8_t>& file, std::size_t mostEntries,
                  std::vector<uint16_t>& entries, int& width) {
  try {
    smsdecode::StmMap map = smsdecode::decodeStm(file, mostEntries);
    entries = std::move(map.entries);
    width = int(map.width);
  } catch (const smsdecode::StmError& e) {
    return unpackFault(path, packing, e.at, e.what());
  }
  return {};
}

}  // namespace smsview
