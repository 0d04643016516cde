// The three inputs: opened first (so that no output can be one of them),
// then read within their limits and unpacked when compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fault.hpp"
#include "input_file.hpp"
#include "options.hpp"

namespace smsview {

struct Inputs {
  common::Input patterns, palette, names;
};

struct Art {
  std::vector<uint8_t> patterns;  // tile bytes, 32 a tile
  std::vector<uint8_t> colours;   // the palette file as it is
  std::vector<uint16_t> entries;  // the name table, row by row
  int width = 32;                 // entries a row
};

// Why::cannotRead for the first input that cannot be opened.
Fault openInputs(const Options& options, Inputs& inputs);

// Reads the name table first, then the patterns and the palette.
Fault readArt(const Options& options, Inputs& inputs, Art& art);

}  // namespace smsview
