// Optional programs that tests need (emulators), looked
// up when a test runs where the project's scripts and programs look for
// them: on PATH, then in /usr/games (Debian's games).
#pragma once

#include <initializer_list>
#include <string>

namespace tools {

// Full path of `program`, or empty when it is not there.
std::string path(const std::string& program);

// Empty when every program is there; else why a test cannot run, e.g.
// "needs mame, mednafen (Debian: apt-get install mame mednafen)".
std::string missing(std::initializer_list<const char*> programs);

// The program a screenshot takes: MAME.
std::string missingForScreenshot();

}  // namespace tools
