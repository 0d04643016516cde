// tilemap's one message style: "tilemap: PATH: reason".
#include <cstdio>
#include <cstring>

#include "tilemap.hpp"

// Each report is one line on standard error. fail returns 1 so a caller can return the call itself
// as its status, while failWith gives 0 for an empty Failure.
int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "tilemap: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

void warn(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "tilemap: %s: warning: %s\n", path.c_str(), reason.c_str());
}

int failWithErrno(const std::string& path, int error) {
  return fail(path, std::strerror(error));
}

int failWith(const common::Failure& f) {
  return f ? fail(f.path, common::describe(f)) : 0;
}
