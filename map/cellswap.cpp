// cellswap: turns a tile map of Mega Drive name-table entries into Master
// System name-table entries.
//
// A Mega Drive entry is a big-endian word: priority (bit 15), palette
// (bits 14-13), vertical flip (bit 12), horizontal flip (bit 11) and an
// 11-bit tile number. A Master System entry is a little-endian word: the low
// byte is the low 8 bits of the tile number, the high byte holds tile bit 8
// (bit 0), horizontal flip (bit 1), vertical flip (bit 2), palette (bit 3) and
// priority (bit 4). Each converted entry keeps the low tile byte and both
// flips and selects the upper pattern bank (tiles 256 to 511); palette,
// priority and tile bits 8 to 10 are dropped.
//
// The map is streamed block by block, so memory use does not depend on the
// size of the map. Every message goes to standard output.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes read per block. It is even, and a read only comes back short at the
// end of the input, so no entry is ever split between two blocks.
constexpr size_t blockSize = 65536;

const char* inputPath = nullptr;
const char* outputPath = nullptr;
FILE* input = nullptr;
FILE* output = nullptr;

unsigned char inputBlock[blockSize];
unsigned char outputBlock[blockSize];

[[noreturn]] void fail(const char* format, const char* path) {
  std::printf(format, path);
  std::exit(1);
}

[[noreturn]] void failWrite() {
  std::fputs("Cannot write to the file.", stdout);
  std::exit(1);
}

// Answers --help, -h and --version given as the only argument; returns
// false for anything else.
bool answerOption(const char* arg) {
  if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
    std::fputs(
        "Usage: cellswap INPUT OUTPUT\n"
        "Converts INPUT, a tile map of Mega Drive name-table entries (16-bit\n"
        "big-endian words), into OUTPUT, Master System name-table entries\n"
        "(16-bit little-endian words). Each entry keeps the low 8 bits of its\n"
        "tile number and both flip flags and selects tiles 256 to 511.\n",
        stdout);
    return true;
  }
  if (std::strcmp(arg, "--version") == 0) {
    std::fputs("cellswap " SMS_VERSION "\n", stdout);
    return true;
  }
  return false;
}

// Opens the input, then the output, refusing a pair of paths that name the
// same file before the output is created or truncated.
void openFiles() {
  input = std::fopen(inputPath, "rb");
  if (!input) fail("Cannot open :%s\n", inputPath);
  struct stat in;
  if (fstat(fileno(input), &in) != 0) fail("Cannot read :%s\n", inputPath);
  if (S_ISDIR(in.st_mode)) fail("Cannot read :%s\n", inputPath);
  struct stat out;
  if (stat(outputPath, &out) == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino)
    fail("Input and output are the same file :%s\n", outputPath);
  output = std::fopen(outputPath, "wb");
  if (!output) fail("Cannot open :%s\n", outputPath);
  // Whole converted blocks are written as they are; a stream buffer would
  // only split them into extra writes.
  std::setvbuf(output, nullptr, _IONBF, 0);
}

// Converts `count` entries: big-endian Mega Drive words in, little-endian
// Master System words out. The attribute byte is tile bit 8 (always set)
// plus the horizontal flip (bit 3 of the high byte, moved to bit 1) and the
// vertical flip (bit 4, moved to bit 2).
void convertEntries(const unsigned char* from, size_t count, unsigned char* to) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned high = from[2 * i];
    to[2 * i] = from[2 * i + 1];
    to[2 * i + 1] = static_cast<unsigned char>(0x01 | ((high >> 2) & 0x06));
  }
}

// Reads, converts and writes block by block until the input ends. A lone
// byte at the very end is half an entry and is dropped.
void convertStream() {
  size_t got = blockSize;
  while (got == blockSize) {
    got = std::fread(inputBlock, 1, blockSize, input);
    if (got < blockSize && std::ferror(input)) fail("Cannot read :%s\n", inputPath);
    const size_t entries = got / 2;
    convertEntries(inputBlock, entries, outputBlock);
    if (std::fwrite(outputBlock, 1, 2 * entries, output) != 2 * entries) failWrite();
  }
}

void closeFiles() {
  std::fclose(input);
  if (std::fflush(output) != 0) failWrite();
  if (std::fclose(output) != 0) failWrite();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && answerOption(argv[1])) return 0;
  if (argc < 3) {
    std::fputs("more arguments are needed\n", stdout);
    return 1;
  }
  inputPath = argv[1];
  outputPath = argv[2];
  openFiles();
  convertStream();
  closeFiles();
  return 0;
}
