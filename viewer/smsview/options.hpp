// smsview's command line: [options] PATTERNS PALETTE NAMES, the options
// anywhere among the operands until "--".
#pragma once

#include <string>

#include "fault.hpp"

namespace smsview {

constexpr int firstTileNotLoaded = 448;  // the name table's tiles (VRAM 0x3800)
constexpr int widestMap = 256;

struct Options {
  std::string patterns, palette, names;
  std::string screenshot, rom;
  int base = -1;       // -1: worked out from the name table
  int width = 0;       // 0: not given
  std::string widthText;
  long atX = 0, atY = 0;
  std::string atText;
  bool gameGear = false;
  int color0 = -1, color1 = -1;  // --1bpp: a .1bpp pattern file's two values
  bool help = false, version = false;  // answered before anything else is read
};

// Reads the command line into `options`, or says what is wrong with it.
Fault parseOptions(int argc, char** argv, Options& options);

}  // namespace smsview
