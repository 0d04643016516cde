// The processes running now, as /proc shows them: for tests that check no
// helper (an emulator) outlives the program that started it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace runner {

struct Process {
  pid_t pid = 0;
  std::string state;  // "R", "S", ... "Z" for one that has ended
  pid_t parent = 0;
  pid_t group = 0;
  std::string program;  // the path it runs, where it may be read
};

// Every process that could be read; one that ends while it is being read
// is left out.
std::vector<Process> processes();

// Processes of the process group `group` that have not ended.
std::vector<pid_t> livingInGroup(pid_t group);

}  // namespace runner
