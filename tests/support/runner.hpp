// Test helpers: run a built program as a user would and look at what it left.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Skips the test, with the reason, when the fixtures are missing.
#define SKIP_WITHOUT_FIXTURES()                                          \
  do {                                                                   \
    const std::string missingFixtures_ = runner::fixturesMissing();      \
    if (!missingFixtures_.empty()) GTEST_SKIP() << missingFixtures_;     \
  } while (0)

namespace runner {

struct Result {
  int status = -1;  // exit status, or 128 + signal number when killed
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// Runs `program` with `args` (argv[0] is the program path), with standard
// input from /dev/null unless `input` is given. Waits for it to end.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string* input = nullptr);

// Runs `program` with standard output a pipe whose reader has gone (a
// closed pipe: writing there fails with EPIPE, or kills a program that does
// not ignore SIGPIPE); `out` stays empty, `err` holds standard error.
Result runIntoClosedPipe(const std::string& program, const std::vector<std::string>& args);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Running a program without the permissions of the tests' own user, to see
// it meet a file that it may not read or write: as that user when it is not
// root, else (root reads and writes what it likes) as the user nobody
// (65534, its own group, no others) through setpriv (util-linux). A test
// skips when unavailable() says why neither can be done.
class Unprivileged {
 public:
  explicit Unprivileged(const std::string& program);
  // Empty when the program can be run so; else the reason it cannot.
  const std::string& unavailable() const { return unavailable_; }
  Result run(const std::vector<std::string>& args, const std::string* input = nullptr) const;
  // Makes the file or folder the user's, when that user is not the tests'
  // own: a folder made by TempDir, say, so that they can reach it and make
  // files in it.
  void own(const std::string& path) const;

 private:
  std::string program_;
  std::vector<std::string> prefix_;  // the command that runs the program as the user
  std::string unavailable_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// Path of a file under the shared, read-only fixtures folder.
std::string fixture(const std::string& relative);

// The fixtures are real files made by other tools, kept beside the project
// (../shared/fixtures, or -DSMS_SHARED_DIR=...), not in it: a clone of the
// project alone has none. Empty when they are there; else why a test that
// needs them is skipped.
std::string fixturesMissing();

// The names of the files in a fixtures folder, sorted; none when the
// fixtures are missing.
std::vector<std::string> fixtureNames(const std::string& folder);

// A test's parameters read from the fixtures, or, when there are none, the
// one stand-in case given, whose test then skips: so that a clone without
// the fixtures still lists the test, as skipped with the reason.
template <typename Case>
std::vector<Case> casesOrStandIn(std::vector<Case> cases, const Case& standIn) {
  if (!fixturesMissing().empty()) return {standIn};
  return cases;
}

// Bytes from a list of small numbers: bytes({0x42, 0x4D}).
std::string bytes(std::initializer_list<int> values);

// Little-endian field helpers for building headers in tests.
void putLe16(std::string& s, size_t at, unsigned v);
void putLe32(std::string& s, size_t at, unsigned long v);

// Hex dump "0a 1b ..." for readable assertion failures.
std::string hex(const std::string& s);

}  // namespace runner
