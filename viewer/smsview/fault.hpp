// What stopped a run, as a value: which step met which file, and what the
// program needs to say about it. main words it (messages.cpp).
#pragma once

#include <string>
#include <vector>

#include "failure.hpp"

namespace smsview {

enum class Why {
  none,
  // the command line (`text`: the option or the value given)
  usage,           // not three operands (`number`)
  unknownOption,
  needsValue,      // an option at the end, without its value
  badBase,
  badWidth,
  badAt,
  badColors,
  // the inputs (`path`)
  cannotRead,      // `text`: "pattern", "palette" or "name-table"
  tooManyTiles,
  tooManyColours,
  gameGearPalette, // `number`: its size in bytes, -1 when over 64
  oddNames,
  tooManyRows,     // `number`: entries a row
  unpack,          // `text`: the suffix; `number`: the offset; `detail`: the reason
  needsColors,     // a .1bpp pattern file without --1bpp
  streamWidth,     // `number`: the stream's width; `text`: the --width given
  atOutside,       // `text`: the --at given; `detail`: the map's size
  emptyScreenshot,
  // the program's own files and the tools it runs
  codeMissing,     // `path`: the program's folder
  codeDamaged,
  pluginMissing,
  toolMissing,     // `text`: the program; `detail`: its Debian package
  // files written
  output,          // `io` says which output and what failed
  temporary,       // the temporary folder or the ROM in it (`io`)
  // the emulator (`log`: the end of its own output)
  emulatorStart,   // `io`
  emulatorFailed,  // `text`: the emulator; `number`: its exit status
  emulatorTimedOut,// `number`: the seconds it had
  pluginFailed,    // `detail`: the plugin's message
  noPicture,       // MAME ended without the plugin's file
  badPicture,      // the file is not one the plugin writes
  screenSize,      // `detail`: the size MAME gave; `text`: the size expected
};

struct Fault {
  Why why = Why::none;
  std::string path;
  std::string text;
  std::string detail;
  long number = 0;
  common::Failure io;
  std::vector<std::string> log;

  explicit operator bool() const { return why != Why::none; }
};

inline Fault fault(Why why, const std::string& path = "", const std::string& text = "") {
  Fault f;
  f.why = why;
  f.path = path;
  f.text = text;
  return f;
}

// A fault of a step on a file (an output, the temporary folder, the
// emulator's start) that `io` says.
inline Fault fault(Why why, const common::Failure& io) {
  Fault f = fault(why);
  f.io = io;
  return f;
}

}  // namespace smsview
