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

#include "cleanup.hpp"
#include "console.hpp"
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

// The output kind: exactly ".pal" from the path's last '.' to its end gives
// a palette file; anything else a pattern file.
bool isPalettePath(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot != nullptr && std::strcmp(dot, ".pal") == 0;
}

// The run sequence: output kind, image, then the palette, or the band
// heights, the encoding and the pattern file.
int32_t convert(int argc, char** argv) {
  const char* imagePath = argv[1];
  const char* outputPath = argv[2];
  const bool palette = isPalettePath(outputPath);
  smsimage::Image image;
  const smsimage::ImageParts parts =
      palette ? smsimage::ImageParts::colors : smsimage::ImageParts::pixels;
  Output output(outputPath);
  if (readInput(imagePath, parts, image, output) != 0) return 1;
  if (palette) return writePalette(image, output);
  std::vector<int32_t> heights;
  if (makeBandHeights(argv + 3, argc - 3, image.height, heights) != 0) return 1;
  const std::vector<uint8_t> patterns = encodeBands(image, heights);
  return writeOutput(output, patterns.data(), patterns.size(),
                     "Cannot create pattern file: %s\n",
                     "Cannot write to pattern file: %s\n");
}

// --help, -h and --version, each only as the sole argument. Returns true
// when the argument was one of them and has been answered, with the exit
// status in `status` (1 when the text could not be written).
bool answerInfo(int argc, char** argv, int& status) {
  if (argc != 2) return false;
  const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
  if (!help && std::strcmp(argv[1], "--version") != 0) return false;
  status = common::printChecked(help ? usageText : "tilecut " SMS_VERSION "\n") ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  common::ignoreBrokenPipe();
  int status = 0;
  if (answerInfo(argc, argv, status)) return status;
  if (argc <= 2) {
    std::fputs("Need more arguments.\n", stderr);
    return 1;
  }
  try {
    return convert(argc, argv);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}
