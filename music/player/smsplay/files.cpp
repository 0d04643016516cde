#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "failure.hpp"

namespace {

const char codeName[] = "smsplay-rom.bin";

std::string programFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return self.parent_path().string();
}

bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void writeInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) throw Failure("cannot write (" + std::string(std::strerror(errno)) + "): " + path);
  bool ok = writeAll(fd, bytes);
  if (close(fd) != 0) ok = false;
  if (!ok) throw Failure("cannot write (" + std::string(std::strerror(errno)) + "): " + path);
}

// Beside the output, with the mode of the file it replaces (`existing`,
// null when there is none) or else the mode a new file would get.
void writeBeside(const std::string& path, const struct stat* existing,
                 const std::vector<uint8_t>& bytes) {
  std::string temp = path + ".smsplay-XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) throw Failure("cannot write (" + std::string(std::strerror(errno)) + "): " + path);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, existing ? (existing->st_mode & 07777) : (0666 & ~mask));
  bool ok = writeAll(fd, bytes);
  if (close(fd) != 0) ok = false;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    throw Failure("cannot write (" + std::string(std::strerror(error)) + "): " + path);
  }
}

}  // namespace

std::string dataFolder() {
  std::string here = programFolder();
  for (const std::string& dir : {here, here + "/" SMSPLAY_DATA_FROM_BIN})
    if (isFile(dir + "/" + codeName)) return dir;
  throw Failure(std::string("cannot find the player's built code (") + codeName + ") beside " +
                here + " or in " + here + "/" SMSPLAY_DATA_FROM_BIN);
}

std::vector<uint8_t> readPlayerCode(std::string& path) {
  const char* own = std::getenv("SMSPLAY_PLAYER");
  path = own && *own ? own : dataFolder() + "/" + codeName;
  return readBytes(path, "the player's built code");
}

std::vector<uint8_t> readBytes(const std::string& path, const std::string& what) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) throw Failure("cannot read " + what + " (" + std::strerror(errno) + "): " + path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  int error = std::ferror(in) ? errno : 0;
  std::fclose(in);
  if (error) throw Failure("cannot read " + what + " (" + std::strerror(error) + "): " + path);
  return bytes;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void writeOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    writeInPlace(path, bytes);
  else
    writeBeside(path, exists ? &st : nullptr, bytes);
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/smsplay.XXXXXX";
  if (!mkdtemp(&pattern[0])) throw Failure("cannot make a temporary folder: " + std::string(std::strerror(errno)));
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
