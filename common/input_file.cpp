/*
 * Opens inputs, passes their descriptors on and reads them up to a limit. An Input owns its
 * descriptor, with -1 meaning none, so moving or releasing one resets the source to keep the
 * descriptor from being closed twice.
 */
#include "input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace common {

Input::~Input() { close(); }

Input::Input(Input&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), id_(other.id_) {
  other.fd_ = -1;
}

Input& Input::operator=(Input&& other) noexcept {
  if (this != &other) {
    close();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    id_ = other.id_;
    other.fd_ = -1;
  }
  return *this;
}

void Input::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Input::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

FILE* Input::releaseAsFile() {
  FILE* file = fdopen(fd_, "rb");
  if (file != nullptr) fd_ = -1;
  return file;
}

Failure openInput(const std::string& path, Input& input) {
  // An Input used again lets go of its earlier file first, and stays closed if this opening fails.
  input.close();
  input.path_ = path;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(Step::open, path, errno);
  const std::optional<FileId> id = fileIdOf(fd);
  if (!id) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    return failure(Step::open, path, error);
  }
  input.fd_ = fd;
  input.id_ = *id;
  return {};
}

namespace {

// A regular file's length tells how much room to make at once; anything
// else grows as it comes.
std::size_t firstRoom(int fd, std::size_t limit) {
  struct stat facts;
  if (fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size >= 0) {
    // The spare byte lets the last read find the end without growing the buffer: a 100-byte file
    // gets 101. When the limit is the smaller, that byte shows the file is too long.
    return std::min<std::size_t>(std::size_t(facts.st_size), limit) + 1;
  }
  return std::min<std::size_t>(limit + 1, 1 << 16);
}

}  // namespace

Failure readAll(Input& input, std::size_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::size_t used = 0;
  bytes.resize(firstRoom(input.fd(), limit));
  for (;;) {
    // Here `used` is at most `limit`, so growing to no more than limit + 1 still adds room, and
    // read is never asked for 0 bytes, which would look like the end.
    if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit + 1));
    const ssize_t got = read(input.fd(), bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(Step::read, input.path(), errno);
    if (got == 0) break;
    used += std::size_t(got);
    if (used > limit) return failure(Step::tooLarge, input.path());
  }
  bytes.resize(used);
  return {};
}

Failure readFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes) {
  Input input;
  if (Failure f = openInput(path, input)) return f;
  return readAll(input, limit, bytes);
}

}  // namespace common
