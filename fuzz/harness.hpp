// What the harnesses that run a program's own main on one fuzz input share:
// reading the input's header fields, putting the command line together,
// and checking what the run left in its folder.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace fuzzharness {

// Reads a fuzz input field by field; past its end every byte is 0.
struct Cursor {
  const std::string& data;
  size_t at = 0;
  unsigned byte();
  // A text ended by a 0 byte (or the input's end), at most 15 characters.
  std::string text();
  // A part whose length comes first, in `lengthBytes` little-endian bytes.
  std::string section(int lengthBytes);
};

// Ends the harness so that the fuzzer keeps the input: "HARNESS: WHAT".
[[noreturn]] void fail(const char* harness, const std::string& what);

// The paths in the folder, "." and ".." left out.
std::set<std::string> namesIn(const char* harness, const std::string& folder);

// The program's name, then the options and the operands in one order or the other.
std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& options,
                                     const std::vector<std::string>& operands, bool optionsLast);

// Runs a program's main (compiled in under another name) on the line.
int runMain(int (*programMain)(int, char**), std::vector<std::string> line);

// Nothing in the folder but `inputs` and, after a success, every one of
// `outputs`.
void checkFolder(const char* harness, const std::string& folder, const std::set<std::string>& inputs,
                 const std::set<std::string>& outputs, int status);

}  // namespace fuzzharness
