/*
 * Splits paths and walks a chain of symbolic links one readlink at a time, so the last name is
 * known even when nothing exists there yet.
 */
#include "destination.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace common {

namespace {

// As many links as the system itself follows.
constexpr int mostLinks = 40;

bool isOpenFileLink(const std::string& path) {
  return path.rfind("/proc/", 0) == 0 || path.rfind("/dev/fd/", 0) == 0;
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/out" gives "/", not an empty string; "a/b" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

LinkEnd followLinks(const std::string& path) {
  LinkEnd end;
  end.path = path;
  std::vector<char> target(PATH_MAX + 1);
  // The extra round lets a chain of exactly 40 links have its end looked at before ELOOP is given.
  for (int link = 0; link <= mostLinks; ++link) {
    end.openFile = end.openFile || isOpenFileLink(end.path);
    struct stat facts;
    if (lstat(end.path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return end;
    const ssize_t length = readlink(end.path.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return end;
    const std::string next(target.data(), std::size_t(length));
    // A relative target counts from the link's own folder: "/a/link" holding "b/c" leads to
    // "/a/b/c".
    end.path = next[0] == '/' ? next : folderOf(end.path) + "/" + next;
  }
  end.error = ELOOP;
  return end;
}

}  // namespace common
