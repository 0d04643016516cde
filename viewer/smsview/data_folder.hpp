// smsview's own files: the viewer's built code (smsview-rom.bin) and the
// screenshot plugin (mame/smsshot), beside the program in the build tree,
// or in share/smsconv/viewer when installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fault.hpp"

namespace smsview {

extern const char codeName[];

// The folder that holds them; Why::codeMissing when neither place does.
Fault findDataFolder(std::string& folder);

// The built code from `folder`, checked.
Fault readCode(const std::string& folder, std::vector<uint8_t>& code);

// Why::pluginMissing when the plugin is not in `folder`.
Fault checkPlugin(const std::string& folder);

}  // namespace smsview
