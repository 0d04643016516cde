// sn7z_expand STREAM: the plain sn7 stream that a compressed stream plays
// alike, on standard output, by the tests' own reading of the form (apart
// from tunepress's encoder); replay.sh compares it with tunepress's plain
// output of the same tune. Exit 1 with the problem when it is malformed.
#include <cstdio>
#include <string>

#include "fuzz_files.hpp"
#include "sn7z_expand.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sn7z_expand STREAM\n");
    return 2;
  }
  const sn7zcheck::Expansion e = sn7zcheck::expand(fuzzfiles::readAll(argv[1]));
  if (!e.problem.empty()) {
    std::printf("%s\n", e.problem.c_str());
    return 1;
  }
  std::fwrite(e.plain.data(), 1, e.plain.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
