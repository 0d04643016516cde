/*
 * Turns a width byte and a series of commands into 16-bit map entries, pairing low bytes from the
 * stream with a current high byte. decodeStm reads through a bounds-checked Reader and hands
 * setters and runs to the two state functions, which carry the high byte and a pending restore
 * from command to command.
 */
#include "stm_decoder.hpp"

namespace smsdecode {

void applySetter(StmState& s, uint8_t byte) {
  if (byte & 0x04) {  // t = 1: the HH in force now comes back after the next run
    // Saved before the overwrite below; a second such setter before a run saves the first one's
    // HH.
    s.saved = s.hh;
    s.pending = true;
  }
  // t = 0 leaves an earlier pending restore in place.
  s.hh = byte >> 3;
}

void applyRun(StmState& s, StmRun kind, unsigned count, const uint8_t* lows,
              std::vector<uint16_t>& words) {
  for (unsigned k = 0; k < count; ++k) {
    const unsigned first = s.hh << 8 | lows[0];
    if (kind == StmRun::Copy) words.push_back(static_cast<uint16_t>(first));
    if (kind == StmRun::Successive) words.push_back(static_cast<uint16_t>(first + k));
    if (kind == StmRun::Literal) words.push_back(static_cast<uint16_t>(s.hh << 8 | lows[k]));
  }
  // The count may carry: HH 0x01, low 0xFF and two words give 0x01FF, 0x0200, and HH becomes 0x02.
  // A pending restore below still overrides this.
  if (kind == StmRun::Successive) s.hh = static_cast<uint8_t>(words.back() >> 8);
  if (s.pending) {
    s.hh = s.saved;
    s.pending = false;
  }
}

namespace {

struct Reader {
  const std::vector<uint8_t>& stream;
  size_t at = 0;
  uint8_t next() {
    if (at >= stream.size()) throw LoadError(stream.size(), "stream cut short");
    return stream[at++];
  }
  const uint8_t* take(size_t n) {
    if (stream.size() - at < n) throw LoadError(stream.size(), "stream cut short");
    at += n;
    return &stream[at - n];
  }
};

}  // namespace

StmMap decodeStm(const std::vector<uint8_t>& stream, size_t mostEntries) {
  Reader in{stream};
  StmMap map;
  map.width = in.next();
  if (map.width == 0) map.width = 256;
  StmState s;
  for (;;) {
    const size_t commandAt = in.at;
    const uint8_t b = in.next();
    // Must precede the switch, where 0x00 would be a literal run of no entries.
    if (b == 0x00) break;
    const unsigned n = b >> 2;
    switch (b & 3) {
      case 1: applyRun(s, StmRun::Copy, n + 2, in.take(1), map.entries); break;
      case 3: applyRun(s, StmRun::Successive, n + 2, in.take(1), map.entries); break;
      case 0: applyRun(s, StmRun::Literal, n, in.take(n), map.entries); break;
      case 2: applySetter(s, b); break;
    }
    if (map.entries.size() > mostEntries) {
      throw LoadError(commandAt, "more than " + std::to_string(mostEntries) + " entries");
    }
  }
  if (in.at != stream.size()) throw LoadError(in.at, "bytes after the end byte");
  return map;
}

}  // namespace smsdecode
