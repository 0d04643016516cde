/*
 * Starts programs with posix_spawn, joins their standard streams to pipes, and collects what they
 * write and how they ended. Both run functions hand their pipe ends to one poll loop, which
 * returns once the streams have closed, and only then wait for the child. Unprivileged puts a
 * setpriv command in front of the program when the tests run as root, and finds out in its
 * constructor whether that works. The remaining helpers handle files, fixtures and byte strings.
 */
#include "runner.hpp"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace runner {
namespace {

// Reads both pipes until they close, feeding `input` to the child's stdin.
void pump(int outFd, int errFd, int inFd, const std::string& input, Result& r) {
  size_t sent = 0;
  // With nothing to send, the write end is closed at once, so that the child reads end of file
  // instead of waiting.
  if (inFd >= 0 && input.empty()) {
    close(inFd);
    inFd = -1;
  }
  char buf[65536];
  // One loop serves all the pipes, because a child blocked on a full output pipe would stop
  // reading its input, and neither side could go on. A descriptor set to -1 is finished; pump
  // closes each one it is given.
  while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, n, -1) < 0) throw std::runtime_error("poll failed");
    for (int i = 0; i < n; ++i) {
      // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the read
      // below then returns 0 and retires it.
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == inFd) {
        ssize_t w = write(fd, input.data() + sent, input.size() - sent);
        if (w > 0) sent += static_cast<size_t>(w);
        // A failed write ends the feeding just as a complete one does; the output is still
        // collected.
        if (w < 0 || sent == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0) {
        (fd == outFd ? r.out : r.err).append(buf, static_cast<size_t>(got));
      } else {
        close(fd);
        (fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
}

}  // namespace

Result runIntoClosedPipe(const std::string& program, const std::vector<std::string>& args) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");
  // The read end goes before the child starts, so even its first write finds no reader.
  close(outPipe[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd : {outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the write ends, or the pipes would never reach end of file
  // and pump would not return.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(errPipe[0]);
    throw std::runtime_error("cannot start " + program);
  }
  Result r;
  pump(-1, errPipe[0], -1, std::string(), r);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // Exit status 3 gives 3; death by SIGPIPE (13) gives 141.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}

Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string* input) {
  int outPipe[2], errPipe[2], inPipe[2];
  if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // After the dup2 calls the child needs none of the originals. An inherited inPipe[1] in
  // particular would keep its own standard input from ever ending.
  for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    close(inPipe[1]);
    throw std::runtime_error("cannot start " + program);
  }
  Result r;
  pump(outPipe[0], errPipe[0], input ? inPipe[1] : -1, input ? *input : std::string(), r);
  // pump closes this end only when it was given input to send.
  if (!input) close(inPipe[1]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "smsconv-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so tmpl holds the real name afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing. Owner permissions are restored
  // first, since a test may have taken them from the folder, and its entries could not then be
  // removed.
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

namespace {

constexpr unsigned kNobody = 65534;

std::string firstExisting(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (access(path, X_OK) == 0) return path;
  return "";
}

}  // namespace

Unprivileged::Unprivileged(const std::string& program) : program_(program) {
  // prefix_ stays empty for a user other than root, which makes run and own act directly.
  if (geteuid() != 0) return;
  std::string setpriv = firstExisting({"/usr/bin/setpriv", "/bin/setpriv"});
  std::string test = firstExisting({"/usr/bin/test", "/bin/test"});
  if (setpriv.empty() || test.empty()) {
    unavailable_ =
        "running as root, and setpriv is needed to run as another user "
        "(Debian: apt-get install util-linux)";
    return;
  }
  const std::string id = std::to_string(kNobody);
  prefix_ = {setpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  // The first word is left out because runner::run supplies the program path as argv[0] itself.
  std::vector<std::string> probe(prefix_.begin() + 1, prefix_.end());
  // The probe runs test -x as the other user, so it fails both when setpriv cannot switch and when
  // that user cannot reach the program.
  probe.insert(probe.end(), {test, "-x", program_});
  if (runner::run(setpriv, probe).status != 0) {
    unavailable_ = "running as root, and the user nobody (65534) cannot run " + program_;
  }
}

Result Unprivileged::run(const std::vector<std::string>& args, const std::string* input) const {
  if (prefix_.empty()) return runner::run(program_, args, input);
  std::vector<std::string> all(prefix_.begin() + 1, prefix_.end());
  all.push_back(program_);
  all.insert(all.end(), args.begin(), args.end());
  return runner::run(prefix_.front(), all, input);
}

void Unprivileged::own(const std::string& path) const {
  if (prefix_.empty()) return;
  if (chown(path.c_str(), kNobody, kNobody) != 0)
    throw std::runtime_error("cannot hand over " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a late write error, which the stream's destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::string fixture(const std::string& relative) {
  return std::string(SMS_FIXTURES_DIR) + "/" + relative;
}

std::string fixturesMissing() {
  std::error_code error;
  if (std::filesystem::is_directory(SMS_FIXTURES_DIR, error)) return "";
  return std::string("no fixtures at ") + SMS_FIXTURES_DIR +
         " (a clone of the project alone; set -DSMS_SHARED_DIR=... to point at them)";
}

std::vector<std::string> fixtureNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened sets error and gives an end iterator, so the list is empty.
  for (const auto& entry : std::filesystem::directory_iterator(fixture(folder), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

void putLe16(std::string& s, size_t at, unsigned v) {
  // The string grows with zero bytes when too short: on an empty string, at 2 with v 0x1234 gives
  // 00 00 34 12.
  if (s.size() < at + 2) s.resize(at + 2);
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void putLe32(std::string& s, size_t at, unsigned long v) {
  // Low half first: 0x11223344 is stored as 44 33 22 11.
  putLe16(s, at, static_cast<unsigned>(v & 0xFFFF));
  putLe16(s, at + 2, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

std::string hex(const std::string& s) {
  std::ostringstream o;
  char b[4];
  for (size_t i = 0; i < s.size(); ++i) {
    // Without the unsigned char cast a byte such as 0xFF could be sign-extended and print as more
    // than two digits.
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(s[i]));
    o << (i ? " " : "") << b;
  }
  return o.str();
}

}  // namespace runner
