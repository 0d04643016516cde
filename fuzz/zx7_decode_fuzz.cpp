// Fuzz harness for the ZX7 decoder (smsdecode) on hostile streams: the fuzz
// input is the stream. Decoding must end, within the output limit, with the
// data or a refusal (LoadError), never a crash, a hang or unbounded memory.
// Where the stream is accepted, the encoder's stream for the same data must
// unpack to it and be no longer (any stream the loaders accept is one the
// shortest path considered).
//
// Usage: zx7_decode_fuzz FUZZ-INPUT [WORK-FOLDER]   (the folder is not used)
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"
#include "zx7.hpp"
#include "zx7_decoder.hpp"

namespace {

constexpr size_t kLimit = size_t{1} << 20;  // output
constexpr size_t kEncodeMost = 65536;       // data the encoder is run on

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("zx7_decode_fuzz", what); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zx7_decode_fuzz FUZZ-INPUT [WORK-FOLDER]\n");
    return 2;
  }
  const std::string input = fuzzfiles::readAll(argv[1]);
  const std::vector<uint8_t> stream(input.begin(), input.end());
  std::vector<uint8_t> data;
  try {
    data = smsdecode::decodeZx7(stream, kLimit);
  } catch (const smsdecode::LoadError& e) {
    if (e.at > stream.size()) fail("a refusal past the stream's end");
    return 0;
  }
  if (data.empty()) fail("an accepted stream of no data");
  if (data.size() > kEncodeMost) return 0;
  const std::vector<uint8_t> again = zx7Compress(data);
  if (again.size() > stream.size()) fail("the encoder's stream is longer than an accepted one");
  try {
    if (smsdecode::decodeZx7(again) != data) fail("the encoder's stream does not unpack to the data");
  } catch (const smsdecode::LoadError& e) {
    fail(std::string("the encoder's stream is refused: ") + e.what());
  }
  return 0;
}
