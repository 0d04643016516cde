// Reading the whole VGM file (inflating a .vgz first) and writing the sn7
// stream.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tunepress.hpp"

namespace {

// Room to ask for on the first read: the file's size when it has one, so a
// regular file comes in with one read, and the end of file is seen at once.
std::size_t first_read_size(const char* path, std::FILE* file) {
  struct stat facts;
  if (fstat(fileno(file), &facts) != 0 || !S_ISREG(facts.st_mode)) return 1 << 16;
  auto size = static_cast<unsigned long long>(facts.st_size);
  if (size > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
  return static_cast<std::size_t>(size) + vgm_header_size + vgm_padding;
}

// Reads until the end of the file into buffer, growing it geometrically;
// returns the number of bytes read.
std::size_t read_whole(const char* path, std::FILE* file, byte_buffer& buffer, std::size_t& size) {
  grow_buffer(buffer, size, 0, first_read_size(path, file));
  std::size_t length = 0;
  for (;;) {
    grow_buffer(buffer, size, length, length + 1);
    // One byte past the largest length accepted tells a file too long.
    std::size_t room = std::min(size - length, vgm_length_limit + 1 - length);
    std::size_t got = std::fread(buffer.get() + length, 1, room, file);
    length += got;
    if (length > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
    if (got == room) continue;
    if (std::ferror(file)) fail("Cannot read :%s\n", path);
    return length;
  }
}

bool has_vgm_identifier(const unsigned char* data, std::size_t length) {
  return length >= 4 && std::memcmp(data, "Vgm ", 4) == 0;
}

// Zero bytes past the data: the whole header when the file is shorter, and
// the padding that operand reads past the end rely on.
void pad(byte_buffer& data, std::size_t& size, std::size_t length) {
  std::size_t padded = std::max(length, vgm_header_size) + vgm_padding;
  grow_buffer(data, size, length, padded);
  std::memset(data.get() + length, 0, padded - length);
}

}  // namespace

std::int32_t read_vgm(const char* path, byte_buffer& buffer) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) fail("Cannot open :%s\n", path);
  std::size_t size = 0;
  std::size_t length = read_whole(path, file, buffer, size);
  std::fclose(file);
  if (is_gzip(buffer.get(), length)) {
    byte_buffer plain;
    std::size_t plain_size = 0;
    length = inflate_vgz(path, buffer.get(), length, plain, plain_size);
    buffer.swap(plain);
    size = plain_size;
  }
  if (!has_vgm_identifier(buffer.get(), length)) fail("Not a VGM file :%s\n", path);
  pad(buffer, size, length);
  return static_cast<std::int32_t>(length);
}

void write_sn7(const char* path, const unsigned char* data, std::int32_t length) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) fail("Cannot open :%s\n", path);
  auto size = static_cast<std::size_t>(length);
  bool written = std::fwrite(data, 1, size, file) == size;
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written) fail("Cannot write :%s\n", path);
}
