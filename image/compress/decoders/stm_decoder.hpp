// A decoder of the name-table format, written from the format's description
// alone, and the decoder's state machine that the exhaustive search shares.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

// What the decoder knows between two command bytes.
struct StmState {
  uint8_t hh = 0;         // current high byte
  bool pending = false;   // a one-run setter's old HH comes back after the next run
  uint8_t saved = 0;      // that old HH
  bool operator==(const StmState& o) const {
    return hh == o.hh && pending == o.pending && (!pending || saved == o.saved);
  }
};

enum class StmRun { Copy, Successive, Literal };

// A setter byte hhhhht10.
void applySetter(StmState& s, uint8_t byte);

// Appends the words a run writes to `words` (count words; `lows` holds 1 byte
// for a copy or a successive run, `count` bytes for a literal run) and
// updates the state after it.
void applyRun(StmState& s, StmRun kind, unsigned count, const uint8_t* lows,
              std::vector<uint16_t>& words);

struct StmMap {
  unsigned width = 0;            // 1 to 256
  std::vector<uint16_t> entries;
};

// A whole file: width byte, commands, end byte 0x00 and nothing after it.
// Throws LoadError on a stream cut short, bytes after the end, or a stream
// that writes more than `mostEntries` entries (a program's own limit; the
// format has none).
StmMap decodeStm(const std::vector<uint8_t>& stream, size_t mostEntries = SIZE_MAX);

}  // namespace smsdecode
