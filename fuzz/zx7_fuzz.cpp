// Fuzz harness for the ZX7 encoder: the fuzz input (its first kMost bytes)
// is the data. Its stream must unpack, through the decoder written from the
// format (smsdecode), to the data, and be no longer than the greedy
// encoder's (image/compress/tests/lz_greedy.cpp); no data must give no
// stream. Anything else aborts, so the fuzzer keeps the input as a crash.
//
// Usage: zx7_fuzz FUZZ-INPUT [WORK-FOLDER]   (the folder is not used)
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"
#include "lz_greedy.hpp"
#include "zx7.hpp"
#include "zx7_decoder.hpp"

namespace {

// The greedy encoder's search grows with the data times the window.
constexpr size_t kMost = 4096;

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("zx7_fuzz", what); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zx7_fuzz FUZZ-INPUT [WORK-FOLDER]\n");
    return 2;
  }
  const std::string input = fuzzfiles::readAll(argv[1]);
  const std::vector<uint8_t> data(input.begin(), input.begin() + long(input.size() < kMost ? input.size() : kMost));
  const std::vector<uint8_t> stream = zx7Compress(data);
  if (data.empty()) {
    if (!stream.empty()) fail("a stream for no data");
    return 0;
  }
  try {
    if (smsdecode::decodeZx7(stream) != data) fail("the stream does not unpack to the data");
  } catch (const smsdecode::LoadError& e) {
    fail(std::string("the stream is refused: ") + e.what());
  }
  if (stream.size() > testfmt::greedyZx7(data).size()) fail("longer than the greedy encoder's stream");
  return 0;
}
