/*
 * Fills an Art from the opened inputs; openInputs must have run on the same Inputs before readArt.
 * Each reader pairs a byte limit with the fault to report when the file passes it, then keeps the
 * bytes as they are or has them unpacked, going by the file's packing. The first Fault that tests
 * true ends the reading and can leave Art partly filled. The row width links the name-table steps:
 * it bounds the rows, and a packed stream can replace it.
 */
#include "art.hpp"

#include "unpack.hpp"

namespace smsview {

namespace {

constexpr std::size_t mostColourBytes = 256;  // a colour table of 256 entries
// Sizes in bytes, smallest first, as readPalette takes the last as its read limit. A Game Gear
// colour is two bytes, so these hold 16 or 32 colours.
constexpr std::size_t gameGearPalettes[] = {32, 64};

Fault cannotRead(const common::Input& input, const char* what) {
  return fault(Why::cannotRead, input.path(), what);
}

// The whole input, or Why::cannotRead; `tooLarge` when it holds more than
// `limit` bytes.
Fault readWithin(common::Input& input, std::size_t limit, const char* what, Fault tooLarge,
                 std::vector<uint8_t>& bytes) {
  const common::Failure f = common::readAll(input, limit, bytes);
  // Picked out before the general test, so that an oversized file gets the caller's own fault
  // instead of cannotRead.
  if (f.step == common::Step::tooLarge) return tooLarge;
  if (f) return cannotRead(input, what);
  return {};
}

// A compressed file longer than any that a loader could take within the limits.
Fault tooLong(const std::string& path, const std::string& packing, std::size_t limit,
              const std::string& most) {
  Fault f = fault(Why::unpack, path, packing);
  f.number = long(limit);
  f.detail = "longer than any file of at most " + most;
  return f;
}

Fault tooManyRows(const std::string& path, int width) {
  Fault f = fault(Why::tooManyRows, path);
  f.number = width;
  return f;
}

Fault readPlainNames(const Options& o, common::Input& input, Art& art) {
  // Two bytes an entry. readArt must have set the width by now: at the default of 32, a row takes
  // 64 bytes.
  const std::size_t limit = 2 * std::size_t(art.width) * mostRows;
  std::vector<uint8_t> bytes;
  if (Fault f = readWithin(input, limit, "name-table", tooManyRows(o.names, art.width), bytes)) {
    return f;
  }
  return entriesFrom(o.names, bytes, art.entries);
}

// With .stmcompr, the width is the stream's own; a --width that says
// otherwise is refused rather than left unheeded.
Fault readPackedNames(const Options& o, const std::string& packing, common::Input& input,
                      Art& art) {
  const std::size_t mostEntries = std::size_t(widestMap) * mostRows;
  std::vector<uint8_t> bytes;
  const std::size_t limit = mostPackedNameBytes(mostEntries);
  const Fault tooLarge = tooLong(o.names, packing, limit, std::to_string(mostEntries) + " entries");
  if (Fault f = readWithin(input, limit, "name-table", tooLarge, bytes)) return f;
  if (Fault f = unpackNames(o.names, packing, bytes, mostEntries, art.entries, art.width)) return f;
  // A zero o.width means no --width was given. By now art.width is the stream's own, so a --width
  // of 32 against a stream of 40 is refused with 40 as the number.
  if (packingHoldsWidth(packing) && o.width && o.width != art.width) {
    Fault f = fault(Why::streamWidth, o.names, o.widthText);
    f.number = art.width;
    return f;
  }
  // mostEntries allows for the widest map, so a narrower one can pass the unpacker and still have
  // too many rows; its real width decides here.
  if (art.entries.size() > std::size_t(art.width) * mostRows) return tooManyRows(o.names, art.width);
  return {};
}

Fault readPatterns(const Options& o, common::Input& input, Art& art) {
  const std::string packing = patternPacking(o.patterns);
  const Fault tooLarge = fault(Why::tooManyTiles, o.patterns);
  if (packing.empty()) {
    return readWithin(input, mostPatternBytes, "pattern", tooLarge, art.patterns);
  }
  std::vector<uint8_t> bytes;
  const std::size_t limit = mostPackedPatternBytes(packing);
  const Fault tooLongFile = tooLong(o.patterns, packing, limit, std::to_string(mostTiles) + " tiles");
  if (Fault f = readWithin(input, limit, "pattern", tooLongFile, bytes)) return f;
  if (Fault f = unpackPatterns(o.patterns, packing, bytes, o.color0, o.color1, art.patterns)) {
    return f;
  }
  // The limit above bounds the packed file only; what it unpacks to is measured here.
  if (art.patterns.size() > mostPatternBytes) return tooLarge;
  return {};
}

Fault gameGearPalette(const std::string& path, long size) {
  Fault f = fault(Why::gameGearPalette, path);
  f.number = size;
  return f;
}

Fault readPalette(const Options& o, common::Input& input, Art& art) {
  if (!o.gameGear) {
    return readWithin(input, mostColourBytes, "palette", fault(Why::tooManyColours, o.palette),
                      art.colours);
  }
  const std::size_t most = gameGearPalettes[1];
  // The -1 says that reading stopped past 64 bytes, with the full size unknown. A file of 48 bytes
  // gets through, matches neither size below and is reported as 48.
  if (Fault f = readWithin(input, most, "palette", gameGearPalette(o.palette, -1), art.colours)) {
    return f;
  }
  for (const std::size_t size : gameGearPalettes) {
    if (art.colours.size() == size) return {};
  }
  return gameGearPalette(o.palette, long(art.colours.size()));
}

}  // namespace

Fault openInputs(const Options& o, Inputs& in) {
  struct Named {
    const std::string& path;
    common::Input& input;
    const char* what;
  };
  for (const Named& n : {Named{o.patterns, in.patterns, "pattern"}, Named{o.palette, in.palette, "palette"},
                         Named{o.names, in.names, "name-table"}}) {
    if (common::openInput(n.path, n.input)) return cannotRead(n.input, n.what);
  }
  return {};
}

Fault readArt(const Options& o, Inputs& in, Art& art) {
  const std::string packing = namePacking(o.names);
  if (o.width) art.width = o.width;
  Fault f = packing.empty() ? readPlainNames(o, in.names, art)
                            : readPackedNames(o, packing, in.names, art);
  if (f) return f;
  if (Fault p = readPatterns(o, in.patterns, art)) return p;
  return readPalette(o, in.palette, art);
}

}  // namespace smsview
