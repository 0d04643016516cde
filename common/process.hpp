// Helper programs (emulators): started from an argument vector, never
// through a shell, in a process group of their own that is stopped
// whatever way the run ends: when the helper is done, when its time is up,
// when a signal ends the run (cleanup.hpp), and when this process dies
// (the kernel kills the helper then).
#pragma once

#include <string>
#include <vector>

#include "failure.hpp"

namespace common {

struct Launch {
  std::vector<std::string> argv;  // argv[0]: the program's path
  std::vector<std::string> env;   // NAME=VALUE added to this process's environment
  std::string directory;          // working folder ("" = this one)
  std::string log;                // file for its standard output and error ("" = ours)
  double seconds = 0;             // time allowed; 0 = no limit
  // A file the helper makes (by a rename, so it appears whole) once its
  // work is done; the helper is then stopped at once, without waiting for
  // it to wind itself up ("" = none).
  std::string doneWhen;
};

struct Ended {
  int status = -1;         // exit status, or 128 + the signal that ended it
  bool timedOut = false;   // stopped because its time was up
  bool done = false;       // stopped because its doneWhen file appeared
};

// Runs the helper to its end. Step::start (with errno) when it could not
// be started at all; otherwise how it ended in `ended`.
Failure runHelper(const Launch& launch, Ended& ended);

// The path of a program on PATH or in /usr/games (where Debian puts
// emulators), or "".
std::string findProgram(const std::string& name);

}  // namespace common
