// Everything smsview says: the usage, the version, one line for each
// fault (the end of the emulator's log after it), the warning when tiles
// are left out and the note when the map is cut.
#pragma once

#include <string>

#include "fault.hpp"
#include "map_part.hpp"

namespace smsview {

extern const char usageText[];
extern const char versionText[];

// The line(s) for a fault, each ending in a line feed.
std::string messageOf(const Fault& fault);

// "smsview: warning: PATTERNS: only the first N tiles are loaded, ..."
std::string patternsCut(const std::string& path, int loaded, int base);

// "smsview: note: NAMES: the map is W x H cells; the screen shows ..."
std::string mapCut(const std::string& path, const MapPart& part, bool gameGear);

}  // namespace smsview
