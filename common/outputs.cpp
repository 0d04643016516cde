#include "outputs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>

#include "cleanup.hpp"
#include "destination.hpp"

namespace common {

namespace {

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A folder is opened to make files in it by name (so that no path grows
// longer than the output's own) and to lock it while renaming. One that may
// be searched but not read can still be used, unlocked.
int openFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string shownFolder(const std::string& folder) {
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return folder;
  std::string shown(real);
  std::free(real);
  return shown;
}

// Six letters or digits, different from one call to the next and from one
// process to the next.
std::string uniqueTail() {
  static unsigned long counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long mix = (unsigned long)now.tv_nsec * 2654435761ul ^ (unsigned long)getpid() << 20 ^
                      ++counter * 40503ul ^ (unsigned long)now.tv_sec;
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (int n = 0; n < 6; ++n) {
    tail.push_back(letters[mix % 62]);
    mix /= 62;
  }
  return tail;
}

bool isFolderName(const std::string& name) { return name.empty() || name == "." || name == ".."; }

}  // namespace

Outputs::Outputs(std::string program) : program_(std::move(program)) {}

Outputs::~Outputs() {
  removeNew();
  for (Output& o : outputs_) {
    if (o.fd >= 0) close(o.fd);
    if (o.folderFd >= 0) close(o.folderFd);
  }
}

std::size_t Outputs::add(const std::string& path) {
  outputs_.push_back(Output{});
  outputs_.back().path = path;
  return outputs_.size() - 1;
}

bool Outputs::inPlace(std::size_t n) const { return outputs_.at(n).inPlace; }

Failure Outputs::prepareOne(Output& o) {
  struct stat facts;
  const LinkEnd end = followLinks(o.path);
  if (stat(o.path.c_str(), &facts) == 0) {
    if (S_ISDIR(facts.st_mode)) return failure(Step::isFolder, o.path, EISDIR);
    // Renaming over a file needs no right to write it: ask first.
    if (faccessat(AT_FDCWD, o.path.c_str(), W_OK, AT_EACCESS) != 0) {
      return failure(Step::create, o.path, errno);
    }
    o.exists = true;
    o.id = FileId{facts.st_dev, facts.st_ino};
    o.inPlace = !S_ISREG(facts.st_mode) || end.openFile;
    if (o.inPlace) return {};
    o.mode = facts.st_mode & 07777;
    o.owner = facts.st_uid;
    o.group = facts.st_gid;
  } else {
    if (errno != ENOENT) return failure(Step::create, o.path, errno);
    if (end.error != 0) return failure(Step::create, o.path, end.error);
    if (isFolderName(nameOf(end.path))) return failure(Step::isFolder, o.path, EISDIR);
    o.mode = newFileMode();
  }
  o.folder = folderOf(end.path);
  o.name = nameOf(end.path);
  o.folderFd = openFolder(o.folder);
  if (o.folderFd < 0) return failure(Step::create, o.path, errno);
  if (!o.exists) {
    o.id = fileIdOf(o.folderFd).value_or(FileId{});
  }
  if (faccessat(o.folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    return failure(Step::createBeside, o.path, error, shownFolder(o.folder));
  }
  return {};
}

Failure Outputs::prepare(const std::vector<Named>& inputs) {
  for (std::size_t n = 0; n < outputs_.size(); ++n) {
    Output& o = outputs_[n];
    if (Failure f = prepareOne(o)) return f;
    for (const Named& input : inputs) {
      if (o.exists && o.id == input.id) return failure(Step::sameAsInput, o.path, 0, input.path);
    }
    for (std::size_t earlier = 0; earlier < n; ++earlier) {
      const Output& e = outputs_[earlier];
      const bool same = o.exists == e.exists && o.id == e.id && (o.exists || o.name == e.name);
      if (same) return failure(Step::sameAsOutput, o.path, 0, e.path);
    }
  }
  return {};
}

Failure Outputs::openNew(Output& o) {
  SignalsHeld held;  // no signal between making the file and noting it
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + program_ + "-" + uniqueTail();
    const int fd = openat(o.folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      const int error = errno;
      return failure(Step::createBeside, o.path, error, shownFolder(o.folder));
    }
    o.fd = fd;
    o.temporary = name;
    o.slot = registerTemporary(o.folderFd, name);
    if (o.exists) {
      // Allowed only to root or to the owner keeping its own group: the new
      // file is otherwise the user's, as any file they write.
      const int kept = fchown(fd, o.owner, o.group);
      (void)kept;
    }
    // Only a file system without permission bits refuses; written all the same.
    const int moded = fchmod(fd, o.mode);
    (void)moded;
    return {};
  }
  return failure(Step::createBeside, o.path, EEXIST, shownFolder(o.folder));
}

Failure Outputs::openInPlace(Output& o) {
  o.fd = ::open(o.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (o.fd < 0) return failure(Step::create, o.path, errno);
  return {};
}

Failure Outputs::open(std::size_t n) {
  Output& o = outputs_.at(n);
  return o.inPlace ? openInPlace(o) : openNew(o);
}

Failure Outputs::write(std::size_t n, const void* data, std::size_t size) {
  Output& o = outputs_.at(n);
  const char* bytes = static_cast<const char*>(data);
  while (size != 0) {
    const ssize_t put = ::write(o.fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return failure(Step::write, o.path, put < 0 ? errno : EIO);
    bytes += put;
    size -= std::size_t(put);
  }
  return {};
}

// On disk before it is renamed, so that a crash after the rename never
// leaves an empty file where a good one was.
Failure Outputs::closeOne(Output& o) {
  const bool synced = o.inPlace || fsync(o.fd) == 0;
  const int error = errno;
  const bool closed = close(o.fd) == 0;
  o.fd = -1;
  if (!synced) return failure(Step::write, o.path, error);
  if (!closed) return failure(Step::write, o.path, errno);
  return {};
}

// Each destination folder locked, in one order, so that runs renaming into
// the same folders take turns with whole sets.
Failure Outputs::renameAll() {
  std::map<FileId, int> folders;
  for (const Output& o : outputs_) {
    if (!o.inPlace) folders.emplace(fileIdOf(o.folderFd).value_or(FileId{}), o.folderFd);
  }
  for (const auto& folder : folders) flock(folder.second, LOCK_EX);
  Failure failed;
  {
    SignalsHeld held;
    for (Output& o : outputs_) {
      if (o.inPlace || failed) continue;
      if (renameat(o.folderFd, o.temporary.c_str(), o.folderFd, o.name.c_str()) != 0) {
        failed = failure(Step::replace, o.path, errno);
        continue;
      }
      forgetTemporary(o.slot);
      o.temporary.clear();
    }
  }
  for (const auto& folder : folders) flock(folder.second, LOCK_UN);
  return failed;
}

Failure Outputs::commit() {
  for (Output& o : outputs_) {
    if (o.fd < 0) continue;
    if (Failure f = closeOne(o)) return f;
  }
  return renameAll();
}

Failure Outputs::writeWhole(const std::vector<std::vector<uint8_t>>& contents) {
  for (const bool devices : {false, true}) {
    for (std::size_t n = 0; n < outputs_.size(); ++n) {
      if (outputs_[n].inPlace != devices) continue;
      if (Failure f = open(n)) return f;
      if (Failure f = write(n, contents.at(n).data(), contents.at(n).size())) return f;
    }
  }
  return commit();
}

void Outputs::removeNew() {
  SignalsHeld held;
  for (Output& o : outputs_) {
    if (o.temporary.empty()) continue;
    unlinkat(o.folderFd, o.temporary.c_str(), 0);
    forgetTemporary(o.slot);
    o.temporary.clear();
  }
}

}  // namespace common
