// Reading the whole VGM file into memory with read(2), inflating a .vgz.
//
// Whatever happens to the file during the run (someone cutting it short or
// writing more to it), the translation walks the bytes read, in memory: the
// file as it was when read.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tunepress.hpp"

namespace {

// Bytes that tell a VGM file ("Vgm ") or a gzip stream from anything else.
constexpr std::size_t identifier_size = 4;

// The size to read a file into at first: a regular file's whole length
// and its padding, so that it comes in with one read and its end is seen
// at once; else a guess that grows.
tune_failure first_read_size(const char* path, int file, std::size_t& size) {
  struct stat facts;
  if (fstat(file, &facts) != 0) return {tune_fault::cannot_read, path};
  size = 1 << 16;
  if (!S_ISREG(facts.st_mode)) return {};
  auto length = static_cast<unsigned long long>(facts.st_size);
  if (length > vgm_length_limit) return {tune_fault::too_large, path};
  size = static_cast<std::size_t>(length) + vgm_header_size + vgm_padding + 1;
  return {};
}

bool has_vgm_identifier(const unsigned char* data, std::size_t length) {
  return length >= identifier_size && std::memcmp(data, "Vgm ", identifier_size) == 0;
}

// Anything that starts as neither is refused once its first bytes are in,
// so that a device that never ends (/dev/zero) is not read on.
bool may_be_vgm(const vgm_data& read_in) {
  const unsigned char* data = read_in.bytes.data.get();
  if (read_in.length < identifier_size) return true;
  return has_vgm_identifier(data, read_in.length) || is_gzip(data, read_in.length);
}

// Reads until the end of the file, growing the buffer geometrically from
// first_size. One byte past the largest length accepted tells a file too
// long.
tune_failure read_whole(const char* path, int file, std::size_t first_size, vgm_data& read_in) {
  grow_buffer(read_in.bytes, 0, first_size);
  for (;;) {
    grow_buffer(read_in.bytes, read_in.length, read_in.length + 1);
    std::size_t room =
        std::min(read_in.bytes.size - read_in.length, vgm_length_limit + 1 - read_in.length);
    ssize_t got = read(file, read_in.bytes.data.get() + read_in.length, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {tune_fault::cannot_read, path};
    if (got == 0) return {};
    read_in.length += static_cast<std::size_t>(got);
    if (!may_be_vgm(read_in)) return {tune_fault::not_vgm, path};
    if (read_in.length > vgm_length_limit) return {tune_fault::too_large, path};
  }
}

// Zero bytes past the data: the whole header when the file is shorter, and
// the padding that operand reads past the end rely on.
void pad(vgm_data& vgm) {
  std::size_t padded = std::max(vgm.length, vgm_header_size) + vgm_padding;
  grow_buffer(vgm.bytes, vgm.length, padded);
  std::memset(vgm.bytes.data.get() + vgm.length, 0, padded - vgm.length);
}

}  // namespace

tune_failure read_vgm(const char* path, int input, vgm_data& vgm) {
  std::size_t first_size = 0;
  if (tune_failure f = first_read_size(path, input, first_size)) return f;
  if (tune_failure f = read_whole(path, input, first_size, vgm)) return f;
  if (is_gzip(vgm.bytes.data.get(), vgm.length)) {
    vgm_data packed = std::move(vgm);
    if (tune_failure f = inflate_vgz(path, packed.bytes.data.get(), packed.length, vgm)) return f;
  }
  if (!has_vgm_identifier(vgm.bytes.data.get(), vgm.length)) return {tune_fault::not_vgm, path};
  pad(vgm);
  return {};
}
