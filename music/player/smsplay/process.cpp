/*
 * Starts a program with fork and execve, waits for its end and looks programs up by name. runToEnd
 * prepares the arguments and environment before the fork; the child then only sets its folder and
 * standard streams and becomes the program, while the parent turns the wait status into one
 * number.
 */
#include "process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace {

// The pointers lead into the caller's strings, which must stay alive and unchanged until execve.
// The closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

std::vector<std::string> environment(const std::vector<std::string>& added) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), added.begin(), added.end());
  return env;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void startChild(const Launch& launch, char** argv, char** envp) {
  // The folder comes first, so a relative log path is opened inside it. _exit skips the exit
  // handlers and buffered output copied from the parent.
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
  // The program finds its input at an end instead of reading from the terminal.
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  if (!launch.log.empty()) {
    int out = open(launch.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
  }
  execve(argv[0], argv, envp);
  // Reached only when execve fails, as it doesn't return otherwise.
  _exit(127);
}

bool isProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

int runToEnd(const Launch& launch) {
  std::vector<std::string> args = launch.argv;
  std::vector<std::string> env = environment(launch.env);
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) startChild(launch, argv.data(), envp.data());
  int status = 0;
  // A signal handled by this process can interrupt the wait while the child still runs, so the
  // wait is taken up again.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // /usr/games comes last, so a program on PATH wins; it is the only place searched when PATH is
  // not set.
  std::stringstream dirs(std::string(path ? path : "") + ":/usr/games");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && isProgram(dir + "/" + name)) return dir + "/" + name;
  return "";
}
