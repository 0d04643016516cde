// tilemap's one message style: "tilemap: PATH: reason".
#include <cstdio>
#include <cstring>

#include "tilemap.hpp"

int fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "tilemap: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

int failWithErrno(const std::string& path, int error) {
  return fail(path, std::strerror(error));
}

int failWith(const common::Failure& f) {
  using common::Step;
  switch (f.step) {
    case Step::none:
      return 0;
    case Step::sameAsInput:
      return fail(f.path, "the same file as the input " + f.other);
    case Step::sameAsOutput:
      return fail(f.path, "the same file as the output " + f.other);
    case Step::createBeside:
      return fail(f.path, "cannot create a file in " + f.other + ": " + std::strerror(f.error));
    case Step::write:
      return fail(f.path, std::string("cannot write: ") + std::strerror(f.error));
    case Step::replace:
      return fail(f.path, std::string("cannot replace: ") + std::strerror(f.error));
    case Step::tooLarge:
      return fail(f.path, "too large");
    default:
      return failWithErrno(f.path, f.error);
  }
}
