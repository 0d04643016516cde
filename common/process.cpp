#include "process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "cleanup.hpp"

extern char** environ;

namespace common {

namespace {

// Time a stopped helper has to end after SIGTERM before SIGKILL.
constexpr double graceSeconds = 2;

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

// In the child, before exec: its own process group; killed when the parent
// dies; the signals the parent holds or catches back as they were when the
// parent started. Only async-signal-safe calls until exec.
void becomeHelper(const Launch& launch, int parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    signal(s, ignoredAtStart(s) ? SIG_IGN : SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(127);
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  if (!launch.log.empty()) {
    const int out = open(launch.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
  }
}

// The exec's errno goes back through a pipe that exec closes on success.
[[noreturn]] void startChild(const Launch& launch, int parent, int report, char** argv,
                             char** envp) {
  becomeHelper(launch, parent);
  execve(argv[0], argv, envp);
  const int error = errno;
  const ssize_t sent = ::write(report, &error, sizeof error);
  (void)sent;
  _exit(127);
}

double secondsNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool reaped(pid_t child, int& status) {
  for (;;) {
    const pid_t got = waitpid(child, &status, WNOHANG);
    if (got == child) return true;
    if (got < 0 && errno == EINTR) continue;
    return got < 0;  // ECHILD: nothing left to wait for
  }
}

enum class Wait { ended, timedOut, done };

// Waits until the child ends, `deadline` (0: none) passes or the file
// `doneWhen` ("": none) is there.
Wait waitFor(pid_t child, double deadline, const std::string& doneWhen, int& status) {
  const struct timespec tick = {0, 2000000};
  while (!reaped(child, status)) {
    if (!doneWhen.empty() && access(doneWhen.c_str(), F_OK) == 0) return Wait::done;
    if (deadline > 0 && secondsNow() >= deadline) return Wait::timedOut;
    nanosleep(&tick, nullptr);
  }
  return Wait::ended;
}

// Waits until the child ends or `deadline` (0: none) passes; true when it ended.
bool waitUntil(pid_t child, double deadline, int& status) {
  return waitFor(child, deadline, "", status) == Wait::ended;
}

void stopGroup(pid_t child, int& status) {
  kill(-child, SIGTERM);
  if (!waitUntil(child, secondsNow() + graceSeconds, status)) {
    kill(-child, SIGKILL);
    waitUntil(child, 0, status);
  }
}

int exitStatusOf(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int startError(int report) {
  int error = 0;
  const ssize_t got = read(report, &error, sizeof error);
  return got == sizeof error ? error : 0;
}

}  // namespace

Failure runHelper(const Launch& launch, Ended& ended) {
  ignoredAtStart(SIGINT);  // noted before the child needs to know
  std::vector<std::string> args = launch.argv;
  std::vector<std::string> env = environment(launch.env);
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return failure(Step::start, launch.argv[0], errno);
  const int parent = getpid();
  int slot = -1;
  pid_t child;
  {
    SignalsHeld held;  // the group is noted before any signal can come
    child = fork();
    if (child == 0) startChild(launch, parent, report[1], argv.data(), envp.data());
    if (child > 0) {
      setpgid(child, child);
      slot = registerProcessGroup(child);
    }
  }
  const int forkError = errno;
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return failure(Step::start, launch.argv[0], forkError);
  }
  const int error = startError(report[0]);
  close(report[0]);
  int status = 0;
  const double deadline = launch.seconds > 0 ? secondsNow() + launch.seconds : 0;
  const Wait how = waitFor(child, deadline, launch.doneWhen, status);
  ended.timedOut = how == Wait::timedOut;
  ended.done = how == Wait::done;
  if (ended.timedOut) stopGroup(child, status);
  kill(-child, SIGKILL);  // whatever the helper left running in its group (all of it when done)
  if (ended.done) waitUntil(child, 0, status);
  forgetProcessGroup(slot);
  if (error != 0) return failure(Step::start, launch.argv[0], error);
  ended.status = exitStatusOf(status);
  return {};
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(std::string(path ? path : "") + ":/usr/games");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

}  // namespace common
