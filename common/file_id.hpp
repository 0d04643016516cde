// Which file a path or an open file is: two names are one file when their
// device and inode agree, whatever spelling, hard link or symbolic link
// leads there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace common {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator!=(const FileId& other) const { return !(*this == other); }
  bool operator<(const FileId& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// The file open on `fd`, or nothing when fstat fails.
std::optional<FileId> fileIdOf(int fd);

// The file `path` leads to (links followed), or nothing when there is none.
std::optional<FileId> fileIdAt(const std::string& path);

}  // namespace common
