// All or nothing: every check that can be made before writing is made for
// every output first; regular files are then written beside their
// destination and renamed over it only when all outputs are written.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "temporaries.hpp"
#include "tilemap.hpp"

namespace {

struct PathParts {
  std::string folder;
  std::string name;
};

PathParts split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The path with every symbolic link and "." or ".." resolved, or "" with
// errno set.
std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string resolved(real);
  std::free(real);
  return resolved;
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A path that names no file yet. Symbolic links that point nowhere are
// followed to the name they would create, as writing through them would.
int findNewDestination(Output& o) {
  std::string path = o.path;
  char target[PATH_MAX];
  for (int hops = 0; hops < 40; ++hops) {
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) break;  // the name itself: no link
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : split(path).folder + "/" + target;
  }
  const PathParts parts = split(path);
  if (parts.name.empty() || parts.name == "." || parts.name == "..") {
    return failWithErrno(o.path, EISDIR);
  }
  const std::string folder = realPath(parts.folder);
  if (folder.empty()) return failWithErrno(o.path, errno);
  o.destination = (folder == "/" ? "" : folder) + "/" + parts.name;
  o.mode = 0666 & ~currentUmask();
  return 0;
}

int findExistingDestination(Output& o, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return failWithErrno(o.path, EISDIR);
  o.exists = true;
  o.id = FileId{status.st_dev, status.st_ino};
  o.mode = status.st_mode & 07777;
  // Renaming over a file needs no right to write it: ask first.
  if (faccessat(AT_FDCWD, o.path.c_str(), W_OK, AT_EACCESS) != 0) {
    return failWithErrno(o.path, errno);
  }
  o.inPlace = !S_ISREG(status.st_mode);
  o.destination = o.inPlace ? o.path : realPath(o.path);
  return o.destination.empty() ? failWithErrno(o.path, errno) : 0;
}

int findDestination(Output& o) {
  struct stat status;
  const bool exists = stat(o.path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return failWithErrno(o.path, errno);
  if ((exists ? findExistingDestination(o, status) : findNewDestination(o)) != 0) {
    return 1;
  }
  if (o.inPlace) return 0;
  const std::string folder = split(o.destination).folder;
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return fail(o.path, "cannot create a file in " + folder + ": " + std::strerror(errno));
  }
  return 0;
}

bool sameFile(const Output& a, const Output& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.id == b.id : a.destination == b.destination;
}

// Writes all of `bytes`, or returns false with errno set.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

int writeFailed(const Output& o, int error) {
  return fail(o.path, std::string("cannot write: ") + std::strerror(error));
}

// The bytes in a new file beside the destination, with the permission bits
// the destination has or would get, on disk before it is renamed.
int writeTemporary(Output& o) {
  const std::string folder = split(o.destination).folder;
  const int fd = createTemporary(folder, o.temporary);
  if (fd < 0) {
    return fail(o.path, "cannot create a file in " + folder + ": " + std::strerror(errno));
  }
  const bool written = writeAll(fd, o.bytes) && fchmod(fd, o.mode) == 0 && fsync(fd) == 0;
  const int error = errno;
  if (close(fd) != 0 && written) return writeFailed(o, errno);
  return written ? 0 : writeFailed(o, error);
}

// A device or a pipe: written through, never replaced.
int writeInPlace(const Output& o) {
  const int fd = open(o.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return writeFailed(o, errno);
  const bool written = writeAll(fd, o.bytes);
  const int error = errno;
  if (close(fd) != 0 && written) return writeFailed(o, errno);
  return written ? 0 : writeFailed(o, error);
}

int writeEach(std::vector<Output>& outputs) {
  for (Output& o : outputs) {
    if (!o.inPlace && writeTemporary(o) != 0) return 1;
  }
  for (const Output& o : outputs) {
    if (o.inPlace && writeInPlace(o) != 0) return 1;
  }
  for (const Output& o : outputs) {
    if (!o.inPlace && rename(o.temporary.c_str(), o.destination.c_str()) != 0) {
      return fail(o.path, std::string("cannot replace: ") + std::strerror(errno));
    }
  }
  return 0;
}

}  // namespace

int prepareOutputs(std::vector<Output>& outputs, const std::vector<Input>& inputs) {
  for (size_t n = 0; n < outputs.size(); ++n) {
    Output& o = outputs[n];
    if (findDestination(o) != 0) return 1;
    for (const Input& input : inputs) {
      if (o.exists && o.id == input.id) {
        return fail(o.path, "the same file as the input " + input.path);
      }
    }
    for (size_t earlier = 0; earlier < n; ++earlier) {
      if (sameFile(o, outputs[earlier])) {
        return fail(o.path, "the same file as the output " + outputs[earlier].path);
      }
    }
  }
  return 0;
}

int writeOutputs(std::vector<Output>& outputs) {
  const int status = writeEach(outputs);
  if (status != 0) {
    removeTemporaries();
  } else {
    forgetTemporaries();
  }
  return status;
}
