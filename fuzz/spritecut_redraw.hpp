// What spritecut_fuzz asks of a run that succeeded: its outputs well
// formed (whole tiles or a valid .psgcompr file, one table per frame each
// ended by 0x80, a 16-byte palette, a header that counts them), and every
// frame drawn back from them the sheet, opaque pixel for opaque pixel,
// with nothing drawn where it is transparent, no sprite drawing outside
// its frame or over another, at most 64 a frame, each pattern stored once.
#pragma once

#include <optional>
#include <string>

#include <cstdint>
#include <vector>

namespace spritecheck {

struct Settings {
  bool tall = false, pack = false, palette = false;
  bool source = false;  // FRAMES ends in .c
  bool psg = false;     // TILES ends in .psgcompr
  std::optional<std::string> frame, origin, base;  // the options' texts
};

struct Outputs {
  std::string tiles, frames, header, palette;
};

// The sheet as the drawing must come out: for each pixel, top row first,
// -1 where it is transparent, its index (1 to 15) on a sheet read by its
// indices, else 256 + its colour byte.
struct Truth {
  int32_t width = 0, height = 0;
  std::vector<int> expected;
};

// How the shared picture reader reads the sheet file, or false when it
// refuses it.
bool truthOf(const std::string& sheetFile, Truth& truth);

// What is wrong with the outputs of a success on the sheet, or "".
std::string judge(const Settings& settings, const Truth& sheet, const Outputs& outputs);

}  // namespace spritecheck
