// The shortest STM command list for a row-major list of name-table entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stm {

enum class Run : uint8_t { Copy, Successive, Literal };
// How the high byte is in place for a run: already current, a permanent
// setter (t = 0), or a setter for this run only (t = 1).
enum class Setter : uint8_t { None, Permanent, OneRun };

struct Step {
  Run run;
  Setter setter;
  uint8_t high;     // the high byte the run starts in (the setter's value)
  uint8_t length;   // entries it writes
  uint32_t first;   // index of the run's first entry
};

// Entries must have bits 13 to 15 clear, and fewer than 2^26 of them (so 32 steps each fit 32-bit indices).
// Steps in stream order.
std::vector<Step> shortestParse(const std::vector<uint16_t>& entries);

}  // namespace stm
