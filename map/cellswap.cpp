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
// size of the map; the output is written beside the old one and put in its
// place only once whole. Every message goes to standard output.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstring>

#include "cleanup.hpp"
#include "console.hpp"
#include "input_file.hpp"
#include "outputs.hpp"

namespace {

// Bytes read per block. It is even, and a read only comes back short at the
// end of the input, so no entry is ever split between two blocks.
constexpr size_t blockSize = 65536;

// No cartridge holds more: a Master System's mapper reaches 4 MiB, as does a
// Mega Drive without one. A device that never ends (/dev/zero) is refused
// there rather than written out for ever.
constexpr size_t mapLimit = size_t(4) << 20;

const char usageText[] =
    "Usage: cellswap INPUT OUTPUT\n"
    "Converts INPUT, a tile map of Mega Drive name-table entries (16-bit\n"
    "big-endian words), into OUTPUT, Master System name-table entries\n"
    "(16-bit little-endian words). Each entry keeps the low 8 bits of its\n"
    "tile number and both flip flags and selects tiles 256 to 511.\n";

// The run's two files: the input opened, the output written beside its old
// self and put in its place once whole.
struct Job {
  Job(const char* in, const char* out) : inputPath(in), outputPath(out) {}
  const char* inputPath;
  const char* outputPath;
  common::Input input;
  common::Outputs output{"cellswap"};
};

unsigned char inputBlock[blockSize];
unsigned char outputBlock[blockSize];

int fail(const char* format, const char* path) {
  std::printf(format, path);
  return 1;
}

int failWrite() {
  std::fputs("Cannot write to the file.", stdout);
  return 1;
}

// Answers --help, -h and --version given as the only argument, with the
// exit status in `status`; returns false for anything else.
bool answerOption(const char* arg, int& status) {
  const bool help = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
  if (!help && std::strcmp(arg, "--version") != 0) return false;
  status = common::printChecked(help ? usageText : "cellswap " SMS_VERSION "\n") ? 0 : 1;
  return true;
}

// Opens the input, then checks and opens the output, refusing a pair of
// paths that name the same file before anything is written.
int openFiles(Job& job) {
  if (common::openInput(job.inputPath, job.input)) return fail("Cannot open :%s\n", job.inputPath);
  struct stat in;
  if (fstat(job.input.fd(), &in) != 0 || S_ISDIR(in.st_mode)) {
    return fail("Cannot read :%s\n", job.inputPath);
  }
  job.output.add(job.outputPath);
  const common::Failure prepared = job.output.prepare({{job.inputPath, job.input.id()}});
  if (prepared.step == common::Step::sameAsInput) {
    return fail("Input and output are the same file :%s\n", job.outputPath);
  }
  if (prepared || job.output.open(0)) return fail("Cannot open :%s\n", job.outputPath);
  return 0;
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

// Reads up to a block, as much as the input gives; -1 on an error.
long readBlock(int fd) {
  size_t got = 0;
  while (got < blockSize) {
    const ssize_t n = read(fd, inputBlock + got, blockSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += size_t(n);
  }
  return long(got);
}

// Reads, converts and writes block by block until the input ends. A lone
// byte at the very end is half an entry and is dropped.
int convertStream(Job& job) {
  size_t total = 0;
  for (long got = blockSize; got == long(blockSize);) {
    got = readBlock(job.input.fd());
    if (got < 0) return fail("Cannot read :%s\n", job.inputPath);
    total += size_t(got);
    if (total > mapLimit) return fail("The map is too large :%s\n", job.inputPath);
    const size_t entries = size_t(got) / 2;
    convertEntries(inputBlock, entries, outputBlock);
    if (job.output.write(0, outputBlock, 2 * entries)) return failWrite();
  }
  return job.output.commit() ? failWrite() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  common::ignoreBrokenPipe();
  int status = 0;
  if (argc == 2 && answerOption(argv[1], status)) return status;
  if (argc < 3) {
    std::fputs("more arguments are needed\n", stdout);
    return 1;
  }
  Job job(argv[1], argv[2]);
  if (openFiles(job) != 0 || convertStream(job) != 0) return 1;
  return 0;
}
