// Files smsplay reads and writes: its own data (the player's built code and
// the MAME plugin), a temporary folder, and outputs kept whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Folder of the player's built code (smsplay-rom.bin) and of the MAME
// plugin (mame/sn7tap): beside the program in the build tree, or in
// share/smsconv/player when installed. Throws Failure when neither has it.
std::string dataFolder();

// The player's built code: $SMSPLAY_PLAYER when set (a build of your own),
// else smsplay-rom.bin in dataFolder(). Sets `path` to the file read.
std::vector<uint8_t> readPlayerCode(std::string& path);

// Writes the whole of `bytes` to `path`. A regular file (or a new one) is
// written beside it and renamed over it, so a failed run leaves it as it
// was; anything else (a device, a pipe) is written in place.
void writeOutput(const std::string& path, const std::vector<uint8_t>& bytes);

// True when both paths name one existing file (any spelling or link).
bool sameFile(const std::string& a, const std::string& b);

// The whole file; throws Failure "cannot read WHAT (reason): PATH".
std::vector<uint8_t> readBytes(const std::string& path, const std::string& what);

// A fresh folder under $TMPDIR (or /tmp), removed with what it holds.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
