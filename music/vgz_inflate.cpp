// .vgz files: a VGM file in a gzip stream, inflated with zlib straight into
// the input buffer.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tunepress.hpp"

namespace {

// Deflate packs at most about 1032 bytes into one.
constexpr std::size_t deflate_ratio_limit = 1032;

bool gzip_magic_at(const unsigned char* data, std::size_t length) {
  return length >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

// Room to inflate into at first: the size the gzip trailer gives (of its
// last member, modulo 2^32), as far as it is believable; the buffer grows
// geometrically past it anyway.
std::size_t first_inflate_size(const unsigned char* packed, std::size_t length) {
  std::size_t size = 1 << 16;
  if (length >= 18) {
    const unsigned char* end = packed + length;
    size = end[-4] | end[-3] << 8 | end[-2] << 16 | static_cast<std::size_t>(end[-1]) << 24;
  }
  size = std::min({size, length * deflate_ratio_limit, vgm_length_limit});
  return size + vgm_header_size + vgm_padding;
}

// The inflated data so far.
byte_buffer* plain_buffer = nullptr;
std::size_t plain_buffer_size = 0;

// Points the stream's output at the free part of the buffer, growing it
// when full. One byte past the largest length accepted is room enough to
// tell that the data is too long, so inflation stops there.
void make_room(z_stream& stream, std::size_t produced) {
  grow_buffer(*plain_buffer, plain_buffer_size, produced, produced + 1);
  std::size_t room = std::min({plain_buffer_size - produced, vgm_length_limit + 1 - produced,
                               static_cast<std::size_t>(UINT_MAX)});
  stream.next_out = plain_buffer->get() + produced;
  stream.avail_out = static_cast<uInt>(room);
}

// Inflates every gzip member in turn; bytes after the last member that do
// not start another one are left alone. Returns false when the data is not
// a whole, sound gzip stream.
bool inflate_members(z_stream& stream, std::size_t& produced) {
  for (;;) {
    make_room(stream, produced);
    int result = inflate(&stream, Z_NO_FLUSH);
    produced = static_cast<std::size_t>(stream.next_out - plain_buffer->get());
    if (produced > vgm_length_limit) return true;
    if (result == Z_OK) continue;
    if (result != Z_STREAM_END) return false;
    if (!gzip_magic_at(stream.next_in, stream.avail_in)) return true;
    if (inflateReset(&stream) != Z_OK) return false;
  }
}

}  // namespace

bool is_gzip(const unsigned char* data, std::size_t length) {
  return gzip_magic_at(data, length);
}

std::size_t inflate_vgz(const char* path, const unsigned char* packed, std::size_t packed_length,
                        byte_buffer& plain, std::size_t& plain_size) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) std::exit(1);
  stream.next_in = const_cast<Bytef*>(packed);
  stream.avail_in = static_cast<uInt>(packed_length);
  plain_buffer = &plain;
  plain_buffer_size = plain_size;
  grow_buffer(plain, plain_buffer_size, 0, first_inflate_size(packed, packed_length));
  std::size_t produced = 0;
  bool sound = inflate_members(stream, produced);
  inflateEnd(&stream);
  plain_size = plain_buffer_size;
  if (!sound) fail("Cannot inflate :%s\n", path);
  if (produced > vgm_length_limit) fail("The VGM file is too large :%s\n", path);
  return produced;
}
