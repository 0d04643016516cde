// Files smsplay reads and writes: its own data (the player's built code and
// the MAME plugin), inputs read within a limit, and its outputs, written
// whole or not at all (common/outputs.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failure.hpp"
#include "outputs.hpp"

// Folder of the player's built code (smsplay-rom.bin) and of the MAME
// plugin (mame/sn7tap): beside the program in the build tree, or in
// share/smsconv/player when installed. Throws Failure when neither has it.
std::string dataFolder();

// The player's built code: $SMSPLAY_PLAYER when set (a build of your own),
// else smsplay-rom.bin in dataFolder(). Sets `path` to the file read.
std::vector<uint8_t> readPlayerCode(std::string& path);

// The whole file, at most `limit` bytes; throws Failure
// "cannot read WHAT (reason): PATH".
std::vector<uint8_t> readBytes(const std::string& path, const std::string& what, size_t limit);

// A failed step of common's, as smsplay words it.
Failure failureOf(const common::Failure& failed);

// Writes every output whole (common::Outputs::writeWhole); throws Failure.
void writeAll(common::Outputs& outputs, const std::vector<std::vector<uint8_t>>& contents);
