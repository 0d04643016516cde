#include "processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>

namespace runner {

namespace {

// The file's text read with the system calls themselves: a process that
// ends meanwhile makes the read fail (ESRCH), which is no error here.
std::string readSmall(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  close(fd);
  return got < 0 ? "" : text;
}

bool readProcess(const std::string& pid, Process& p) {
  const std::string stat = readSmall("/proc/" + pid + "/stat");
  const size_t close = stat.rfind(')');  // the name may hold anything
  if (close == std::string::npos || close + 2 > stat.size()) return false;
  p.pid = pid_t(std::stol(pid));
  std::istringstream(stat.substr(close + 2)) >> p.state >> p.parent >> p.group;
  char exe[4096];
  const ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof exe - 1);
  p.program = n > 0 ? std::string(exe, size_t(n)) : "";
  return true;
}

}  // namespace

std::vector<Process> processes() {
  std::vector<Process> all;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return all;
  while (const dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    Process p;
    if (readProcess(e->d_name, p)) all.push_back(p);
  }
  closedir(proc);
  return all;
}

std::vector<pid_t> livingInGroup(pid_t group) {
  std::vector<pid_t> living;
  for (const Process& p : processes()) {
    if (p.group == group && p.state != "Z") living.push_back(p.pid);
  }
  return living;
}

}  // namespace runner
