// Fuzz harness for the aPLib encoder: the fuzz input (its first kMost bytes)
// is the data. Through the decoder written from the format (smsdecode):
// the RAM stream must unpack to the data on the RAM loader; the tiles'
// stream on the RAM loader and the to-VRAM loader with the caller's carry
// set and clear, unless it is the RAM stream flagged loadThroughRam. Neither
// may be longer than the greedy encoder's (image/compress/tests/
// lz_greedy.cpp), and where that one finds a stream for the to-VRAM loader,
// so must the encoder. No data must give no stream. Anything else aborts,
// so the fuzzer keeps the input as a crash.
//
// Usage: aplib_fuzz FUZZ-INPUT [WORK-FOLDER]   (the folder is not used)
#include <cstdio>
#include <string>
#include <vector>

#include "aplib.hpp"
#include "aplib_decoder.hpp"
#include "fuzz_files.hpp"
#include "harness.hpp"
#include "lz_greedy.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using smsdecode::AplibLoader;

// The greedy encoder's search grows with the data times the window.
constexpr size_t kMost = 2048;

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("aplib_fuzz", what); }

void expectLoads(const Bytes& stream, AplibLoader loader, const Bytes& data, const char* which) {
  try {
    if (smsdecode::decodeAplib(stream, loader) != data) fail(std::string(which) + " does not unpack to the data");
  } catch (const smsdecode::LoadError& e) {
    fail(std::string(which) + " is refused: " + e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: aplib_fuzz FUZZ-INPUT [WORK-FOLDER]\n");
    return 2;
  }
  const std::string input = fuzzfiles::readAll(argv[1]);
  const Bytes data(input.begin(), input.begin() + long(input.size() < kMost ? input.size() : kMost));
  const Bytes ram = aplibCompress(data);
  const AplibTiles tiles = aplibCompressTiles(data);
  if (data.empty()) {
    if (!ram.empty() || !tiles.stream.empty() || tiles.loadThroughRam) fail("a stream for no data");
    return 0;
  }
  expectLoads(ram, AplibLoader::Ram, data, "the RAM stream");
  if (ram.size() > testfmt::greedyAplib(data, false).stream.size()) fail("the RAM stream is longer than the greedy one");
  const testfmt::GreedyAplib greedy = testfmt::greedyAplib(data, true);
  if (tiles.loadThroughRam) {
    if (tiles.stream != ram) fail("flagged for RAM, but not the RAM stream");
    if (!greedy.throughRam) fail("flagged for RAM where the greedy encoder finds a stream for VRAM");
    return 0;
  }
  for (AplibLoader l : {AplibLoader::Ram, AplibLoader::VramCarryClear, AplibLoader::VramCarrySet})
    expectLoads(tiles.stream, l, data, "the tiles' stream");
  if (!greedy.throughRam && tiles.stream.size() > greedy.stream.size()) fail("the tiles' stream is longer than the greedy one");
  return 0;
}
