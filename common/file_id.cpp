/*
 * Both lookups take device and inode from one stat call; on an empty result errno still holds the
 * reason.
 */
#include "file_id.hpp"

#include <sys/stat.h>

namespace common {

std::optional<FileId> fileIdOf(int fd) {
  struct stat facts;
  if (fstat(fd, &facts) != 0) return std::nullopt;
  return FileId{facts.st_dev, facts.st_ino};
}

std::optional<FileId> fileIdAt(const std::string& path) {
  struct stat facts;
  if (stat(path.c_str(), &facts) != 0) return std::nullopt;
  return FileId{facts.st_dev, facts.st_ino};
}

}  // namespace common
