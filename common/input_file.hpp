// Inputs: opened first, so that every output can be checked against them
// before anything is read or written, then read no further than their
// format allows (a device such as /dev/zero never fills the memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "failure.hpp"
#include "file_id.hpp"

namespace common {

class Input {
 public:
  Input() = default;
  ~Input();
  Input(Input&& other) noexcept;
  Input& operator=(Input&& other) noexcept;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  const FileId& id() const { return id_; }
  bool isOpen() const { return fd_ >= 0; }
  void close();

  // Hands the descriptor over; the input no longer closes it.
  int release();

  // The descriptor as a FILE* to read, which the caller closes; nullptr
  // (errno set, the input still owning it) when none can be made.
  FILE* releaseAsFile();

 private:
  friend Failure openInput(const std::string& path, Input& input);
  std::string path_;
  int fd_ = -1;
  FileId id_;
};

// Opens `path` for reading (Step::open). A folder opens; reading it fails
// with EISDIR, as the system says.
Failure openInput(const std::string& path, Input& input);

// Reads the rest of the input into `bytes`: Step::read on an error,
// Step::tooLarge as soon as it holds more than `limit` bytes.
Failure readAll(Input& input, std::size_t limit, std::vector<uint8_t>& bytes);

// Both in one: the whole file at `path`.
Failure readFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes);

}  // namespace common
