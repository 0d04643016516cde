// Reading the whole VGM file (inflating a .vgz first) and writing the sn7
// stream.
//
// A regular file is mapped rather than copied: the translation reads it in
// place, and the pages past its end read as zeros. Anything else (a pipe, a
// terminal, a file that cannot be mapped) is read into a growing buffer.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tunepress.hpp"

namespace {

// What the input was read into, when it was not mapped.
byte_buffer input_buffer;

// The input file, while its data is read in place from its mapping.
struct {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  const unsigned char* data = nullptr;
  std::size_t span = 0;
} mapped_input;

// The message for a mapped file that is cut short while it is read, made
// before the mapping, since the signal handler may only write it out.
char lost_input_message[4096];
std::size_t lost_input_length = 0;

// A mapped file cut short by someone else during the run makes the pages
// past its new end fault with SIGBUS, in whichever thread reads them. That
// is a read error: its message goes out with write(2), the only safe way
// from a signal handler, after all that the main thread printed. Messages
// still in the console buffers are lost. The output file is untouched,
// unless a long tune was being written as it was walked.
void on_input_cut_short(int) {
  silence_console();
  ssize_t written = write(STDOUT_FILENO, lost_input_message, lost_input_length);
  (void)written;
  _exit(1);
}

void watch_for_cut_short_input(const char* path) {
  int length = std::snprintf(lost_input_message, sizeof lost_input_message, "Cannot read :%s\n", path);
  lost_input_length = std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof lost_input_message - 1);
  struct sigaction action {};
  action.sa_handler = on_input_cut_short;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

constexpr std::size_t populated_length_limit = 1 << 20;

std::size_t round_up(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

// Maps length bytes of a regular file read-only, followed by at least a page
// of zeros: the part of the last file page past the end reads as zeros, and
// anonymous pages come after it. So a short file reads as zeros up to the
// header's size, and operands past the end read as 0. Returns nullptr when
// the file cannot be mapped.
std::size_t mapping_span(std::size_t length) {
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return round_up(length, page) + round_up(vgm_header_size + vgm_padding, page);
}

const unsigned char* map_with_zeros_after(int file, std::size_t length) {
  std::size_t span = mapping_span(length);
  // Zero pages for the whole span first; the file is then laid over its start.
  void* area = mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  int flags = MAP_PRIVATE | MAP_FIXED;
#ifdef MAP_POPULATE
  // The whole file is read: map all its pages at once. A long one is walked
  // in parts by several threads, which bring in their pages side by side.
  if (length < populated_length_limit) flags |= MAP_POPULATE;
#endif
  if (mmap(area, length, PROT_READ, flags, file, 0) == MAP_FAILED) {
    munmap(area, span);
    return nullptr;
  }
  return static_cast<const unsigned char*>(area);
}

// Reads until the end of the file into buffer, growing it geometrically,
// from a first size of first_size; returns the number of bytes read.
std::size_t read_whole(const char* path, int file, std::size_t first_size, byte_buffer& buffer,
                       std::size_t& size) {
  grow_buffer(buffer, size, 0, first_size);
  std::size_t length = 0;
  for (;;) {
    grow_buffer(buffer, size, length, length + 1);
    // One byte past the largest length accepted tells a file too long.
    std::size_t room = std::min(size - length, vgm_length_limit + 1 - length);
    ssize_t got = read(file, buffer.get() + length, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("Cannot read :%s\n", path);
    if (got == 0) return length;
    length += static_cast<std::size_t>(got);
    if (length > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
  }
}

bool has_vgm_identifier(const unsigned char* data, std::size_t length) {
  return length >= 4 && std::memcmp(data, "Vgm ", 4) == 0;
}

// Zero bytes past the data in a buffer: the whole header when the file is
// shorter, and the padding that operand reads past the end rely on.
void pad(byte_buffer& data, std::size_t& size, std::size_t length) {
  std::size_t padded = std::max(length, vgm_header_size) + vgm_padding;
  grow_buffer(data, size, length, padded);
  std::memset(data.get() + length, 0, padded - length);
}

// The file's bytes, mapped when it is a regular file that can be, read into
// input_buffer (size bytes) otherwise.
const unsigned char* take_file(const char* path, int file, std::size_t& length, std::size_t& size) {
  struct stat facts;
  bool regular = fstat(file, &facts) == 0 && S_ISREG(facts.st_mode);
  std::size_t first_size = 1 << 16;
  if (regular) {
    auto file_size = static_cast<unsigned long long>(facts.st_size);
    if (file_size > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
    length = static_cast<std::size_t>(file_size);
    watch_for_cut_short_input(path);
    const unsigned char* mapped = length != 0 ? map_with_zeros_after(file, length) : nullptr;
    if (mapped != nullptr) {
      mapped_input.known = true;
      mapped_input.device = facts.st_dev;
      mapped_input.inode = facts.st_ino;
      mapped_input.data = mapped;
      mapped_input.span = mapping_span(length);
      return mapped;
    }
    // A regular file comes in with one read, and its end is seen at once.
    first_size = length + vgm_header_size + vgm_padding;
  }
  length = read_whole(path, file, first_size, input_buffer, size);
  return input_buffer.get();
}

}  // namespace

const unsigned char* read_vgm(const char* path, std::int32_t& vgm_length) {
  int file = open(path, O_RDONLY);
  if (file < 0) fail("Cannot open :%s\n", path);
  std::size_t length = 0;
  std::size_t size = 0;
  const unsigned char* data = take_file(path, file, length, size);
  close(file);
  if (is_gzip(data, length)) {
    byte_buffer plain;
    std::size_t plain_size = 0;
    length = inflate_vgz(path, data, length, plain, plain_size);
    // The packed file is done with: its mapping goes, and the data read
    // from now on is in memory.
    if (mapped_input.known) munmap(const_cast<unsigned char*>(mapped_input.data), mapped_input.span);
    mapped_input.known = false;
    input_buffer.swap(plain);
    size = plain_size;
    data = input_buffer.get();
  }
  if (!has_vgm_identifier(data, length)) fail("Not a VGM file :%s\n", path);
  // A mapped file has its zeros already.
  if (data == input_buffer.get()) {
    pad(input_buffer, size, length);
    data = input_buffer.get();
  }
  vgm_length = static_cast<std::int32_t>(length);
  return data;
}

namespace {

int sn7_file = -1;
const char* sn7_path = nullptr;
const char* sn7_failure = nullptr;  // the message of the first failure

// Writes all the bytes of the pieces, in order; false on a short write or
// an error.
bool write_all_pieces(int file, std::vector<iovec>& pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
    ssize_t put = writev(file, &pieces[first], count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    auto left = static_cast<std::size_t>(put);
    while (first < pieces.size() && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
    if (first < pieces.size()) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  return true;
}

}  // namespace

void open_sn7(const char* path) {
  sn7_path = path;
  sn7_file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (sn7_file < 0) sn7_failure = "Cannot open :%s\n";
}

void put_sn7_pieces(const sn7_piece* pieces, std::size_t count) {
  if (sn7_failure != nullptr) return;
  std::vector<iovec> vectors;
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces[i].length == 0) continue;
    vectors.push_back({const_cast<unsigned char*>(pieces[i].data), pieces[i].length});
  }
  if (!write_all_pieces(sn7_file, vectors)) sn7_failure = "Cannot write :%s\n";
}

void close_sn7() {
  if (sn7_file >= 0 && close(sn7_file) != 0 && sn7_failure == nullptr) sn7_failure = "Cannot write :%s\n";
  sn7_file = -1;
}

void report_sn7() {
  if (sn7_failure != nullptr) fail(sn7_failure, sn7_path);
}

bool sn7_may_be_input(const char* path) {
  struct stat facts;
  return mapped_input.known && stat(path, &facts) == 0 && facts.st_dev == mapped_input.device &&
         facts.st_ino == mapped_input.inode;
}
