// Writing the sn7 file.
//
// A regular file, or a path with nothing there yet, is written as a new
// file in the same folder and renamed over the path only once it is whole:
// a failure at any point leaves what was there as it was, and removes the
// new file. The path's symbolic links are followed first, so that a link
// keeps pointing where it did and its target gets the stream (a link to
// nowhere gets its target made). An existing file keeps its permission
// bits (and its owner and group, where that is allowed); one that cannot be
// opened for writing is refused, as writing it in place would be, although
// a rename would not ask.
//
// Anything else (a device such as /dev/full, a pipe such as /dev/stdout) is
// written in place, and never renamed over; so is a file reached through
// the process's own open files (/dev/stdout, /dev/fd/N, /proc/self/fd/N
// when standard output goes to a file).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "tunepress.hpp"

namespace {

// Links followed at most, as the system does.
constexpr int most_links = 40;

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a path leads: the end of its chain of symbolic links (which may
// name nothing yet), and whether the chain passes through the process's
// open files, whose links name files that are already open.
struct link_end {
  std::string path;
  bool open_file = false;
};

bool is_open_file_link(const std::string& path) {
  return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0;
}

link_end follow_links(std::string path) {
  link_end end;
  for (int link = 0; link < most_links; ++link) {
    end.open_file = end.open_file || is_open_file_link(path);
    struct stat facts;
    if (lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length <= 0) break;
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next[0] == '/' ? next : folder_of(path) + "/" + next;
  }
  end.path = path;
  return end;
}

// The pieces as the system's write vectors, made before any file is, so
// that no allocation can fail while the new file is there.
std::vector<iovec> vectors_of(const sn7_piece* pieces, std::size_t count) {
  std::vector<iovec> vectors;
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces[i].length != 0)
      vectors.push_back({const_cast<unsigned char*>(pieces[i].data), pieces[i].length});
  }
  return vectors;
}

// Writes all the bytes of the vectors, in order, using them up; false on a
// short write or an error.
bool write_pieces(int file, std::vector<iovec>& left) {
  std::size_t first = 0;
  while (first < left.size()) {
    int vectors = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t put = writev(file, &left[first], vectors);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    auto done = static_cast<std::size_t>(put);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

// A device or a pipe, written where it is.
void write_in_place(const char* path, std::vector<iovec>& pieces) {
  int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) fail("Cannot open :%s\n", path);
  bool written = write_pieces(file, pieces);
  if (close(file) != 0) written = false;
  if (!written) fail("Cannot write :%s\n", path);
}

// The bits a new file gets: 0666 less the process's umask.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// No signal ends the process between making the new file and renaming or
// removing it: those that come meanwhile wait until it is done.
struct signals_held {
  sigset_t before;
  signals_held() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
  }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
  ~signals_held() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// Writes the new file beside target and renames it over target; false when
// the new file cannot be made. existing: target's facts when it is there.
bool replace(const std::string& target, const struct stat* existing, const char* path,
             std::vector<iovec>& pieces) {
  std::string name = folder_of(target) + "/.tunepress-XXXXXX";
  signals_held held;
  int file = mkostemp(name.data(), O_CLOEXEC);
  if (file < 0) return false;
  if (existing != nullptr) {
    // Not allowed to a user who does not own the file: the new file is then theirs.
    int not_owner = fchown(file, existing->st_uid, existing->st_gid);
    (void)not_owner;
  }
  // Only a file system without permission bits refuses this; the file is
  // written all the same.
  int unchanged = fchmod(file, existing != nullptr ? existing->st_mode & 07777 : new_file_mode());
  (void)unchanged;
  bool written = write_pieces(file, pieces);
  if (close(file) != 0) written = false;
  if (written && rename(name.c_str(), target.c_str()) == 0) return true;
  unlink(name.c_str());
  fail("Cannot write :%s\n", path);
}

}  // namespace

void write_sn7(const char* path, const sn7_piece* pieces, std::size_t count) {
  std::vector<iovec> vectors = vectors_of(pieces, count);
  link_end end = follow_links(path);
  struct stat facts;
  if (stat(path, &facts) != 0) {
    if (errno != ENOENT || !replace(end.path, nullptr, path, vectors)) {
      fail("Cannot open :%s\n", path);
    }
    return;
  }
  if (!S_ISREG(facts.st_mode) || end.open_file) {
    write_in_place(path, vectors);
    return;
  }
  int writable = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (writable < 0) fail("Cannot open :%s\n", path);
  close(writable);
  if (!replace(end.path, &facts, path, vectors)) fail("Cannot open :%s\n", path);
}
