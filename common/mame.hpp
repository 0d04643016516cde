// The MAME command lines that smsplay and smsview build: a console with a
// cartridge, MAME's settings, state and recordings kept in a temporary
// folder of the caller's (never the user's own), headless or in a window,
// with a plugin of the project's own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace common {

struct MameRun {
  std::string mame;       // the program's path
  std::string system;     // "sg1000m3" (Master System, no BIOS), "gamegear"
  std::string cartridge;  // the image's path
  std::string work;       // the temporary folder
};

// Where Debian keeps MAME's own plugins.
extern const char mamePlugins[];

// MAME on `system` with the cartridge, reading no settings of the user's.
std::vector<std::string> mameCommand(const MameRun& run);

// Options: no window and no sound device, as fast as it goes, and an end
// after `emulatedSeconds` whatever a plugin does.
std::vector<std::string> mameHeadless(long emulatedSeconds);

// Options: plugins from `folder` (then Debian's), and `name` started.
std::vector<std::string> mamePlugin(const std::string& folder, const std::string& name);

// Environment for a headless run: SDL with no display and no sound device,
// HOME in the temporary folder.
std::vector<std::string> mameHeadlessEnvironment(const std::string& work);

// The last `count` lines of a helper's log that are not empty (fewer when
// it has fewer), to show after a failure.
std::vector<std::string> lastLines(const std::string& path, std::size_t count);

}  // namespace common
