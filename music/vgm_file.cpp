// Reading the whole VGM file into memory with read(2), inflating a .vgz.
//
// Whatever happens to the file during the run (someone cutting it short or
// writing more to it), the translation walks the bytes read, in memory: the
// file as it was when read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tunepress.hpp"

namespace {

// Closes the input however the reading is left.
struct open_file {
  int descriptor;
  explicit open_file(int fd) : descriptor(fd) {}
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  ~open_file() { close(descriptor); }
};

// The size to read a file into at first: a regular file's whole length
// and its padding, so that it comes in with one read and its end is seen
// at once; else a guess that grows.
std::size_t first_read_size(const char* path, const struct stat& facts) {
  if (!S_ISREG(facts.st_mode)) return 1 << 16;
  auto length = static_cast<unsigned long long>(facts.st_size);
  if (length > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
  return static_cast<std::size_t>(length) + vgm_header_size + vgm_padding + 1;
}

// Reads until the end of the file, growing the buffer geometrically from
// first_size. One byte past the largest length accepted tells a file too
// long.
vgm_data read_whole(const char* path, int file, std::size_t first_size) {
  vgm_data read_in;
  grow_buffer(read_in.bytes, 0, first_size);
  for (;;) {
    grow_buffer(read_in.bytes, read_in.length, read_in.length + 1);
    std::size_t room =
        std::min(read_in.bytes.size - read_in.length, vgm_length_limit + 1 - read_in.length);
    ssize_t got = read(file, read_in.bytes.data.get() + read_in.length, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("Cannot read :%s\n", path);
    if (got == 0) return read_in;
    read_in.length += static_cast<std::size_t>(got);
    if (read_in.length > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
  }
}

// Writing the sn7 file would destroy the input before it is read, by
// whatever path or link it is named.
void refuse_same_file(int input, const char* sn7_path) {
  struct stat in;
  struct stat out;
  if (fstat(input, &in) == 0 && stat(sn7_path, &out) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    fail("Input and output are the same file :%s\n", sn7_path);
  }
}

bool has_vgm_identifier(const vgm_data& vgm) {
  return vgm.length >= 4 && std::memcmp(vgm.bytes.data.get(), "Vgm ", 4) == 0;
}

// Zero bytes past the data: the whole header when the file is shorter, and
// the padding that operand reads past the end rely on.
void pad(vgm_data& vgm) {
  std::size_t padded = std::max(vgm.length, vgm_header_size) + vgm_padding;
  grow_buffer(vgm.bytes, vgm.length, padded);
  std::memset(vgm.bytes.data.get() + vgm.length, 0, padded - vgm.length);
}

}  // namespace

vgm_data read_vgm(const char* path, const char* sn7_path) {
  int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) fail("Cannot open :%s\n", path);
  open_file file(descriptor);
  refuse_same_file(file.descriptor, sn7_path);
  struct stat facts;
  if (fstat(file.descriptor, &facts) != 0) fail("Cannot read :%s\n", path);
  vgm_data vgm = read_whole(path, file.descriptor, first_read_size(path, facts));
  if (is_gzip(vgm.bytes.data.get(), vgm.length)) {
    vgm = inflate_vgz(path, vgm.bytes.data.get(), vgm.length);
  }
  if (!has_vgm_identifier(vgm)) fail("Not a VGM file :%s\n", path);
  pad(vgm);
  return vgm;
}
