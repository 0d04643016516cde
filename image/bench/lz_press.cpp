// Benchmark driver for the LZ compressors, built by bench-lz.sh: compresses
// files as tilemap's .zx7 and .aplib outputs will (tiles to VRAM, a map to
// RAM) and prints the time spent compressing.
//
//   lz_press FORMAT IN OUT [FORMAT IN OUT...]
//     FORMAT: zx7, aplib (the RAM loader's stream), aplib-tiles (the to-VRAM
//     loader's), copy (IN unchanged: the same reading and writing, no
//     compression)
// Prints "compressing: N ms" on standard output; exit 1 on any failure.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aplib.hpp"
#include "zx7.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

bool readFile(const char* path, Bytes& out) {
  std::ifstream f(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(f), {});
  return bool(f) || f.eof();
}

bool writeFile(const char* path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(f);
}

bool compress(const std::string& format, const Bytes& in, Bytes& out) {
  if (format == "zx7") out = zx7Compress(in);
  else if (format == "aplib") out = aplibCompress(in);
  else if (format == "aplib-tiles") out = aplibCompressTiles(in).stream;
  else if (format == "copy") out = in;
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 1) % 3 != 0) {
    std::fprintf(stderr, "usage: lz_press FORMAT IN OUT [FORMAT IN OUT...]\n");
    return 1;
  }
  double ms = 0;
  for (int k = 1; k + 2 < argc; k += 3) {
    Bytes in, out;
    if (!readFile(argv[k + 1], in)) return std::fprintf(stderr, "lz_press: cannot read %s\n", argv[k + 1]), 1;
    const auto start = std::chrono::steady_clock::now();
    if (!compress(argv[k], in, out)) return std::fprintf(stderr, "lz_press: unknown format %s\n", argv[k]), 1;
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!writeFile(argv[k + 2], out)) return std::fprintf(stderr, "lz_press: cannot write %s\n", argv[k + 2]), 1;
  }
  std::printf("compressing: %.2f ms\n", ms);
  return 0;
}
