// A plain walk over a VGM file's commands by their lengths in the VGM
// format, giving what a correct sn7 stream of that file must hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

struct Walk {
  size_t streamStart = 0;            // file offset of the first command
  std::vector<unsigned char> psg;    // the 0x50 values, bit 6 cleared on data bytes
  size_t otherCommands = 0;          // commands neither for the SN76489 nor waits
  size_t waitCodes = 0;              // wait codes a stream of 16-frame runs holds
  bool hasLoop = false;              // the loop point falls on a command
  size_t codesBeforeLoop = 0;        // codes made before the loop point
  bool endCommandSeen = false;       // the walk ended at 0x66
};

Walk walk(const std::string& file);

}  // namespace reference
