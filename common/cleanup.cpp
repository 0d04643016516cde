/*
 * Records temporary files, folders and process groups in fixed tables, which a signal handler
 * empties before the run ends. The first registration notes how the signals stood at the start and
 * then installs the handler. An entry's flag is raised only after its contents are in place, so
 * the handler never acts on a half-written slot. Forgetting an entry just lowers the flag, and the
 * slot can be taken again.
 */
#include "cleanup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace common {

namespace {

constexpr int ending[] = {SIGINT, SIGTERM, SIGHUP};

constexpr int temporarySlots = 16;
constexpr int folderSlots = 4;
constexpr int groupSlots = 4;

struct Temporary {
  volatile sig_atomic_t used;
  int folder;
  char name[NAME_MAX + 1];
};

struct Folder {
  volatile sig_atomic_t used;
  char path[PATH_MAX];
};

struct Group {
  volatile sig_atomic_t used;
  pid_t group;
};

// File-scope because a signal handler can reach nothing else.
Temporary temporaries[temporarySlots];
Folder folders[folderSlots];
Group groups[groupSlots];
volatile sig_atomic_t installed = 0;
bool startIgnored[NSIG];
bool startKnown = false;

// Groups come first, since a helper still running could put new files in a folder while it is
// being emptied.
void cleanEverything() {
  for (Group& g : groups) {
    // A negative number sends the signal to the whole group, not to one process.
    if (g.used) kill(-g.group, SIGKILL);
  }
  for (Temporary& t : temporaries) {
    if (t.used) unlinkat(t.folder, t.name, 0);
    t.used = 0;
  }
  for (Folder& f : folders) {
    if (f.used) removeTree(f.path);
    f.used = 0;
  }
}

// Putting the default action back before raising makes the process end by the signal itself, so
// its parent sees that signal and not an ordinary exit status.
void cleanAndEnd(int signal) {
  const int saved = errno;
  cleanEverything();
  ::signal(signal, SIG_DFL);
  raise(signal);  // delivered once the handler returns, the signal unblocked
  errno = saved;
}

void noteStartDispositions() {
  // Only the first call may look: once ignoreBrokenPipe has run, SIGPIPE would seem to have been
  // ignored from the start.
  if (startKnown) return;
  for (int s : ending) {
    struct sigaction now {};
    sigaction(s, nullptr, &now);
    startIgnored[s] = now.sa_handler == SIG_IGN;
  }
  struct sigaction pipe {};
  sigaction(SIGPIPE, nullptr, &pipe);
  startIgnored[SIGPIPE] = pipe.sa_handler == SIG_IGN;
  startKnown = true;
}

void installHandlers() {
  if (installed) return;
  noteStartDispositions();
  struct sigaction action {};
  action.sa_handler = cleanAndEnd;
  sigemptyset(&action.sa_mask);
  // Each ending signal blocks the others while the handler runs, so a second one cannot interrupt
  // the cleaning.
  for (int s : ending) sigaddset(&action.sa_mask, s);
  for (int s : ending) {
    if (!startIgnored[s]) sigaction(s, &action, nullptr);
  }
  installed = 1;
}

template <typename Slot, int count>
int freeSlot(Slot (&slots)[count]) {
  for (int n = 0; n < count; ++n) {
    if (!slots[n].used) return n;
  }
  return -1;
}

// getdents64 records, read with the system call itself: opendir allocates.
struct Dirent64 {
  ino64_t inode;
  off64_t offset;
  unsigned short length;
  unsigned char type;
  // The name runs on past this one byte, up to its terminator; `length` gives the size of the
  // whole record.
  char name[1];
};

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One pass over the folder's names; true when it removed any. Removing
// names while reading may make the reading skip some, so passes repeat
// until one removes nothing.
bool removePass(int folder, int depth) {
  // Aligned to 8 because the records, read in place, begin with 64-bit fields.
  alignas(8) char buffer[4096];
  bool removed = false;
  // Passes share one descriptor, so each has to go back to the first name.
  lseek(folder, 0, SEEK_SET);
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) return removed;
    for (long at = 0; at < got;) {
      const Dirent64* entry = reinterpret_cast<const Dirent64*>(buffer + at);
      at += entry->length;
      if (isDotOrDotDot(entry->name)) continue;
      // Without AT_REMOVEDIR this fails on a folder, which is then opened and emptied below.
      if (unlinkat(folder, entry->name, 0) == 0) {
        removed = true;
        continue;
      }
      // Depth bounds the recursion, and with it the stack, as each level holds a 4096-byte buffer.
      // At 0, subfolders stay where they are.
      if (depth == 0) continue;
      const int inner = openat(folder, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) continue;
      while (removePass(inner, depth - 1)) {
      }
      close(inner);
      // The call stands to the left of || so that it runs even when `removed` is already true.
      removed = unlinkat(folder, entry->name, AT_REMOVEDIR) == 0 || removed;
    }
  }
}

}  // namespace

void ignoreBrokenPipe() {
  noteStartDispositions();
  signal(SIGPIPE, SIG_IGN);
}

bool ignoredAtStart(int signal) {
  noteStartDispositions();
  return signal > 0 && signal < NSIG && startIgnored[signal];
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : ending) sigaddset(&held, s);
  sigaddset(&held, SIGPIPE);
  // The earlier mask is kept and put back whole, so a guard inside another leaves the signals
  // blocked until the outer one ends.
  sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

// Only the descriptor's number is kept, so the folder must stay open until the entry is forgotten.
int registerTemporary(int folder, const std::string& name) {
  installHandlers();
  const int n = freeSlot(temporaries);
  if (n < 0 || name.size() > NAME_MAX) return -1;
  std::memcpy(temporaries[n].name, name.c_str(), name.size() + 1);
  temporaries[n].folder = folder;
  // Keeps the compiler from moving the flag ahead of the name and folder it vouches for.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  temporaries[n].used = 1;
  return n;
}

void forgetTemporary(int slot) {
  // The range check lets a caller hand back the -1 of a failed registration.
  if (slot >= 0 && slot < temporarySlots) temporaries[slot].used = 0;
}

int registerFolder(const std::string& path) {
  installHandlers();
  const int n = freeSlot(folders);
  if (n < 0 || path.size() >= PATH_MAX) return -1;
  // Signals wait while the path is copied, which does here what the fence does for the other two
  // tables.
  SignalsHeld held;
  std::memcpy(folders[n].path, path.c_str(), path.size() + 1);
  folders[n].used = 1;
  return n;
}

void forgetFolder(int slot) {
  if (slot >= 0 && slot < folderSlots) folders[slot].used = 0;
}

int registerProcessGroup(pid_t group) {
  installHandlers();
  const int n = freeSlot(groups);
  if (n < 0) return -1;
  groups[n].group = group;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  groups[n].used = 1;
  return n;
}

// Call it once the helper is gone: the system may reuse the number, and a later signal would then
// kill a stranger's group.
void forgetProcessGroup(int slot) {
  if (slot >= 0 && slot < groupSlots) groups[slot].used = 0;
}

void removeTree(const char* path) {
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    // Starting from 4, folders up to four levels below `path` are emptied; anything deeper makes
    // the rmdir calls above it fail and stays.
    while (removePass(folder, 4)) {
    }
    close(folder);
  }
  rmdir(path);
}

}  // namespace common
