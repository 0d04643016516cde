// The names are kept in fixed buffers, since the signal handler may only
// call async-signal-safe functions (unlink, raise) and read plain memory.
#include "temporaries.hpp"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int slotCount = 8;
char names[slotCount][PATH_MAX];
volatile sig_atomic_t used = 0;

const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndEnd(int signal) {
  removeTemporaries();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void catchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaction(s, &action, nullptr);
}

// Blocks the ending signals while a name is made and recorded, so the
// handler never misses a file that exists.
sigset_t blockEndingSignals() {
  sigset_t block, previous;
  sigemptyset(&block);
  for (int s : endingSignals) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &previous);
  return previous;
}

}  // namespace

int createTemporary(const std::string& folder, std::string& path) {
  path = folder + "/.tilemap-XXXXXX";
  if (used == slotCount || path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (used == 0) catchEndingSignals();
  const sigset_t previous = blockEndingSignals();
  char* name = names[used];
  memcpy(name, path.c_str(), path.size() + 1);
  const int fd = mkstemp(name);
  const int error = errno;
  if (fd >= 0) {
    path = name;
    used = used + 1;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return fd;
}

void removeTemporaries() {
  for (int n = 0; n < used; ++n) unlink(names[n]);
  used = 0;
}

void forgetTemporaries() { used = 0; }
