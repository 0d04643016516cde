// The public compressors' greedy choices as the format notes describe them,
// written here as the yardstick the shortest encoders must never exceed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testfmt {

// Per plane in this order: all 0x00, all 0xFF, raw when no value repeats more
// than twice and no earlier plane (plain or inverted) matches more than 2
// rows, a whole copy, a partial copy when an earlier plane matches more rows
// than the most frequent value repeats, else a common value.
std::vector<uint8_t> greedyPsg(const std::vector<uint8_t>& tiles);

// Two equal words start a copy run, a word + 1 a successive run (up to 65),
// else a literal run of up to 63 stopped before such a pair and before a word
// of another high byte; a setter before a run of another high byte, one-run
// when the word after the run goes back to the old one.
std::vector<uint8_t> greedyStm(const std::vector<uint16_t>& entries, size_t width);

}  // namespace testfmt
