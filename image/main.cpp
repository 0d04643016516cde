// tilecut: an 8-bit indexed image in, Master System tile patterns or colour
// bytes out.
//
//   tilecut IMAGE OUTPUT [HEIGHT...]
//
// An OUTPUT path ending in ".pal" gets the image's colours; any other gets
// its pixels as 4-bit planar patterns, band by band, each HEIGHT rows high
// (8 by default; the last one given repeats).
#include <cstdio>
#include <cstring>
#include <new>

#include "tilecut.hpp"

namespace {

const char usageText[] =
    "Usage: tilecut IMAGE OUTPUT [HEIGHT...]\n"
    "\n"
    "Converts an 8-bit indexed image (an uncompressed, bottom-up Windows\n"
    "bitmap with 256 colours, or an indexed PNG), both sides multiples of 8\n"
    "pixels, into Master System video data.\n"
    "\n"
    "  OUTPUT ending in \".pal\"  palette file: one colour byte (00BBGGRR) per\n"
    "                           colour-table entry, ending before the first\n"
    "                           group of 16 entries that are all black\n"
    "  any other OUTPUT         pattern file: 32 bytes per 8x8 tile, 4 bit\n"
    "                           planes per row, low 4 bits of each index\n"
    "\n"
    "  HEIGHT  band heights in pixel rows, top band first (default 8); the\n"
    "          last one given repeats. Within a band the tiles run down each\n"
    "          8-pixel column, the columns left to right: 16 gives 8x16 pairs.\n"
    "\n"
    "  -h, --help  show this text      --version  show the version\n"
    "\n"
    "Exit status: 0 on success, 1 on any failure (message on standard error).\n";

// True when the input file starts with the 8-byte PNG signature. A file
// that cannot be opened or is shorter than that is left to the bitmap reader,
// which reports on it.
bool startsWithPngSignature() {
  static const unsigned char signature[8] = {0x89, 'P',  'N',  'G',
                                             '\r', '\n', 0x1A, '\n'};
  FILE* file = std::fopen(bmpPath, "rb");
  if (file == nullptr) return false;
  unsigned char head[8];
  const bool png = std::fread(head, 1, sizeof head, file) == sizeof head &&
                   std::memcmp(head, signature, sizeof head) == 0;
  std::fclose(file);
  return png;
}

// The one place that picks the reader for the input file.
int32_t readImage() {
  return startsWithPngSignature() ? readPng() : readBmp();
}

int32_t runStages(int argc, char** argv) {
  if (checkSuffix() != 0 || readImage() != 0) return 1;
  if (makeType == 1) return writePal();
  if (makePtnHeight(argc, argv) != 0 || transform() != 0) return 1;
  return writePtn();
}

// --help, -h and --version, each only as the sole argument. Returns true
// when the argument was one of them and has been answered.
bool answerInfo(int argc, char** argv) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usageText, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs("tilecut " SMS_VERSION "\n", stdout);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answerInfo(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  if (argc <= 2) {
    std::fputs("Need more arguments.\n", stderr);
    return 1;
  }
  bmpPath = argv[1];
  ptnPath = argv[2];
  argRead = 3;
  heightArgCount = argc - 3;
  try {
    return runStages(argc, argv);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
