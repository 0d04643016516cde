// Building small VGM files for the tests and running tunepress on them.
#pragma once

#include <string>
#include <vector>

namespace tunes {

constexpr long kNoLoop = -1;

// A VGM file: a header of headerSize bytes ("Vgm ", version, end-of-file
// offset, the data offset field when headerSize is not 0x40 or the version
// is 1.50 or later, the loop offset) followed by the commands. loopAt is a
// position in the commands (kNoLoop: loop offset 0).
std::string vgm(const std::string& commands, long loopAt = kNoLoop, unsigned version = 0x150,
                size_t headerSize = 0x40);

// The file with a 32-bit little-endian field set.
std::string withField(std::string file, size_t at, unsigned long value);

// The file with its rate field (0x24) at 50 Hz.
std::string at50Hz(const std::string& file);

// The bytes as one gzip member, made with zlib.
std::string gzip(const std::string& data);

// 0x50 writes of the given values, in order.
std::string psgWrites(const std::vector<int>& values);

// A wait of n samples (below 65536): 0x61 nn nn.
std::string sampleWait(unsigned samples);

struct Conversion {
  int status = -1;
  std::string out;      // standard output
  std::string err;      // standard error
  std::string sn7;      // the output file, or the text it held before when the run left it
  std::string inPath;   // where the input was (gone after the run)
  std::string outPath;  // where the output was asked for
  std::vector<std::string> files;  // the names in the run's folder after it
};

// Writes file as in.vgm in a fresh folder, runs tunepress in.vgm out.sn7
// (the options first) and reads out.sn7 back. When before is given, out.sn7
// holds it before the run.
Conversion convert(const std::string& file, const std::string* before = nullptr,
                   const std::vector<std::string>& options = {});

// "vgm = N, sn7 = M\n".
std::string summary(size_t vgmLength, size_t sn7Length);

// The warning for a tune that writes nothing to the sound generator.
extern const char kSilence[];

// kSilence when the sn7 stream (loop word and end code included) holds no
// write, else "": what tunepress prints after the notes for it.
std::string silenceWarningFor(const std::string& sn7Stream);

// The file names in a folder, sorted.
std::vector<std::string> folderNames(const std::string& folder);

// The sn7 stream made of a loop word and codes, end code added.
std::string sn7(unsigned loopWord, const std::vector<int>& codes);

std::string tunepress();

}  // namespace tunes
