// Fuzz harness for the aPLib decoder (smsdecode) on hostile streams: the
// fuzz input is the stream, read with each loader's model (RAM; to VRAM
// with the caller's carry clear, set). Each must end, within the output
// limit, with data or a refusal (LoadError), never a crash, a hang or
// unbounded memory. Where the RAM loader accepts the stream, the encoder's
// RAM stream for the same data must unpack to it.
//
// Usage: aplib_decode_fuzz FUZZ-INPUT [WORK-FOLDER]   (the folder is not used)
#include <cstdio>
#include <string>
#include <vector>

#include "aplib.hpp"
#include "aplib_decoder.hpp"
#include "fuzz_files.hpp"
#include "harness.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using smsdecode::AplibLoader;

constexpr size_t kLimit = size_t{1} << 20;  // output
constexpr size_t kEncodeMost = 65536;       // data the encoder is run on

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("aplib_decode_fuzz", what); }

// The data the loader writes, or nothing when the stream is refused.
bool load(const Bytes& stream, AplibLoader loader, Bytes& data) {
  try {
    data = smsdecode::decodeAplib(stream, loader, kLimit);
    return true;
  } catch (const smsdecode::LoadError& e) {
    if (e.at > stream.size()) fail("a refusal past the stream's end");
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: aplib_decode_fuzz FUZZ-INPUT [WORK-FOLDER]\n");
    return 2;
  }
  const std::string input = fuzzfiles::readAll(argv[1]);
  const Bytes stream(input.begin(), input.end());
  Bytes ram, vram;
  for (AplibLoader l : {AplibLoader::VramCarryClear, AplibLoader::VramCarrySet})
    if (load(stream, l, vram) && vram.empty()) fail("an accepted stream of no data");
  if (!load(stream, AplibLoader::Ram, ram) || ram.size() > kEncodeMost) return 0;
  if (ram.empty()) fail("an accepted stream of no data");
  Bytes again;
  if (!load(aplibCompress(ram), AplibLoader::Ram, again) || again != ram)
    fail("the encoder's stream does not unpack to the data");
  return 0;
}
