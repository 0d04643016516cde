// Starting another program from an argument vector (never a shell).
#pragma once

#include <string>
#include <vector>

struct Launch {
  std::vector<std::string> argv;  // argv[0]: the program's path
  std::vector<std::string> env;   // NAME=VALUE added to this process's environment
  std::string directory;          // working folder ("" = this one)
  std::string log;                // file for its standard output and error ("" = ours)
};

// Runs it to its end: the exit status, 128 + signal when killed, or -1 when
// it could not be started.
int runToEnd(const Launch& launch);

// The path of a program on PATH or in /usr/games (where Debian puts
// emulators), or "".
std::string findProgram(const std::string& name);
