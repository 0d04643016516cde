// Helpers of the robustness tests: small inputs built byte by byte, the
// messages each program gives on the failure paths a user meets, and checks
// of what a run left behind.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "runner.hpp"

namespace robustness {

// How one program is run on one input and one output, and what it says when
// that fails. Message texts hold "%s" where the program puts the path.
struct ProgramCase {
  std::string label;       // names the test instance
  std::string binary;      // the built program
  std::string input;       // a small input the program converts without a word
  std::string outputName;  // output file name; for tilecut its suffix picks the kind
  bool messagesOnStderr;   // tilecut: standard error; the others: standard output
  std::string inputMissing;
  std::string inputIsFolder;
  std::string inputNotReadable;
  std::string outputFolderMissing;
  std::string outputDeviceFull;
  std::string outputReadOnly;
  bool needsFixtures = false;  // its input is read from the fixtures
};

// Test names show the label only.
void PrintTo(const ProgramCase& program, std::ostream* out);

// The cases of the programs this build has.
std::vector<ProgramCase> programCases();

// The message with the path put in place of "%s".
std::string message(const std::string& format, const std::string& path);

// An 8-bit, 256-colour bottom-up bitmap, its pixels cycling through 0 to 31,
// its colours bright enough that no group of 16 converts to all zero.
std::string bitmap(int width, int height);

// A VGM file: a 0x40-byte header (version 1.50, data offset 0x0C, no loop)
// followed by the given command bytes.
std::string vgm(const std::string& commands);

// The file packed by gzip, as .vgz files are.
std::string gzipped(const std::string& plain);

// The first `length` bytes of `data`.
std::string cut(const std::string& data, size_t length);

// Where a program writes its messages.
const std::string& messages(const ProgramCase& program, const runner::Result& result);
const std::string& otherStream(const ProgramCase& program, const runner::Result& result);

// One way of cutting an input short, and what the program must do with it.
struct Cut {
  size_t length;        // bytes of the input kept
  const char* refusal;  // message when refused (with "%s" for the path), or nullptr
  std::string output;   // the output expected when accepted
  std::string console;  // standard output expected when accepted
};

// A cut that is refused with the message, leaving no output file.
Cut refused(size_t length, const char* message);

// A cut that converts to `output`, printing `console` on standard output.
Cut accepted(size_t length, const std::string& output, const std::string& console = "");

// Runs `binary` on each cut of `input`, the output named `outputName` in a
// fresh folder; messages are expected on standard error when `onStderr`,
// else on standard output.
void runCuts(const std::string& binary, const std::string& input, const std::string& outputName,
             bool onStderr, const std::vector<Cut>& cuts);

}  // namespace robustness
