/*
 * Carries a harness from raw input to verdict: Cursor cuts the input into fields, commandLine and
 * runMain turn them into a call within the same process, and checkFolder compares the folder's
 * listing with what the exit status permits. Failures end in fail, which aborts.
 */
#include "harness.hpp"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzharness {

unsigned Cursor::byte() { return at < data.size() ? uint8_t(data[at++]) : 0; }

// After 15 characters only a 0 byte is also consumed; any other byte begins the next field.
std::string Cursor::text() {
  std::string t;
  while (at < data.size() && data[at] != '\0' && t.size() < 15) t += data[at++];
  if (at < data.size() && data[at] == '\0') ++at;
  return t;
}

std::string Cursor::section(int lengthBytes) {
  size_t length = 0;
  // Low byte first: 2 then 1 gives 258.
  for (int k = 0; k < lengthBytes; ++k) length |= size_t(byte()) << (8 * k);
  // substr throws for a start past the end, hence the clamp. A length beyond the input yields just
  // what is left, and `at` moves by that amount.
  const std::string part = data.substr(at < data.size() ? at : data.size(), length);
  at += part.size();
  return part;
}

void fail(const char* harness, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", harness, what.c_str());
  std::abort();
}

std::set<std::string> namesIn(const char* harness, const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) fail(harness, "cannot list " + folder);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(folder + "/" + name);
  }
  closedir(dir);
  return names;
}

std::vector<std::string> commandLine(const std::string& program, const std::vector<std::string>& options,
                                     const std::vector<std::string>& operands, bool optionsLast) {
  std::vector<std::string> line = {program};
  const auto& front = optionsLast ? operands : options;
  const auto& back = optionsLast ? options : operands;
  line.insert(line.end(), front.begin(), front.end());
  line.insert(line.end(), back.begin(), back.end());
  return line;
}

// `line` is a copy, so the program may change its arguments in place. The pointers die with this
// call, and the closing null is the argv[argc] that a main may rely on.
int runMain(int (*programMain)(int, char**), std::vector<std::string> line) {
  std::vector<char*> args;
  for (std::string& t : line) args.push_back(t.data());
  args.push_back(nullptr);
  return programMain(int(line.size()), args.data());
}

void checkFolder(const char* harness, const std::string& folder, const std::set<std::string>& inputs,
                 const std::set<std::string>& outputs, int status) {
  // After a failed run an output left behind counts as an error, while an input that has gone is
  // not reported. Names must be spelled folder/name, as namesIn builds them.
  std::set<std::string> allowed = inputs;
  if (status == 0) allowed.insert(outputs.begin(), outputs.end());
  const std::set<std::string> found = namesIn(harness, folder);
  for (const std::string& name : found) {
    if (allowed.count(name) == 0) fail(harness, "exit status " + std::to_string(status) + " left " + name);
  }
  for (const std::string& name : outputs) {
    if (status == 0 && found.count(name) == 0) fail(harness, "exit status 0 without " + name);
  }
}

}  // namespace fuzzharness
