// Optional programs the viewer's tests need, looked up when a test runs,
// where smsview looks for them: on PATH, then in /usr/games (Debian's games).
#pragma once

#include <initializer_list>
#include <string>

namespace tools {

// Empty when every program is there; else why a test cannot run, e.g.
// "needs pasmo, mednafen (Debian: apt-get install pasmo mednafen)".
std::string missing(std::initializer_list<const char*> programs);

// The programs a screenshot takes: assembler, emulator and ffmpeg's two.
std::string missingForScreenshot();

}  // namespace tools
