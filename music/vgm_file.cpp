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
std::size_t read_whole(const char* path, std::FILE* file, std::vector<unsigned char>& buffer) {
  buffer.resize(first_read_size(path, file));
  std::size_t length = 0;
  for (;;) {
    if (length == buffer.size()) buffer.resize(buffer.size() * 2);
    std::size_t room = buffer.size() - length;
    std::size_t got = std::fread(buffer.data() + length, 1, room, file);
    length += got;
    if (length > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
    if (got == room) continue;
    if (std::ferror(file)) fail("Cannot read :%s\n", path);
    return length;
  }
}

bool has_vgm_identifier(const std::vector<unsigned char>& data, std::size_t length) {
  return length >= 4 && std::memcmp(data.data(), "Vgm ", 4) == 0;
}

// Zero bytes past the data: the whole header when the file is shorter, and
// the padding that operand reads past the end rely on.
void pad(std::vector<unsigned char>& data, std::size_t length) {
  data.resize(std::max(length, vgm_header_size) + vgm_padding);
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(length), data.end(), 0);
}

}  // namespace

std::int32_t read_vgm(const char* path, std::vector<unsigned char>& buffer) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) fail("Cannot open :%s\n", path);
  std::size_t length = read_whole(path, file, buffer);
  std::fclose(file);
  if (is_gzip(buffer, length)) {
    std::vector<unsigned char> plain;
    length = inflate_vgz(path, buffer, length, plain);
    buffer.swap(plain);
  }
  if (!has_vgm_identifier(buffer, length)) fail("Not a VGM file :%s\n", path);
  pad(buffer, length);
  return static_cast<std::int32_t>(length);
}

void write_sn7(const char* path, const std::vector<unsigned char>& data, std::int32_t length) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) fail("Cannot open :%s\n", path);
  auto size = static_cast<std::size_t>(length);
  bool written = std::fwrite(data.data(), 1, size, file) == size;
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written) fail("Cannot write :%s\n", path);
}
