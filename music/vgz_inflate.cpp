// .vgz files: a VGM file in a gzip stream, inflated with zlib straight into
// the buffer the translation reads.
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "byte_words.hpp"
#include "tunepress.hpp"

bool is_gzip(const unsigned char* data, std::size_t length) {
  return length >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

namespace {

// Deflate packs at most about 1032 bytes into one.
constexpr std::size_t deflate_ratio_limit = 1032;

// Room to inflate into at first: the size the gzip trailer gives (of its
// last member, modulo 2^32), as far as it is believable; the buffer grows
// geometrically past it anyway.
std::size_t first_inflate_size(const unsigned char* packed, std::size_t length) {
  std::size_t size = 1 << 16;
  if (length >= 18) {
    size = load_le32(packed + length - 4);
  }
  size = std::min({size, length * deflate_ratio_limit, vgm_length_limit});
  return size + vgm_header_size + vgm_padding;
}

// Points the stream's output at the free part of the buffer, growing it
// when full. One byte past the largest length accepted is room enough to
// tell that the data is too long, so inflation stops there.
void make_room(z_stream& stream, vgm_data& plain) {
  grow_buffer(plain.bytes, plain.length, plain.length + 1);
  std::size_t room = std::min({plain.bytes.size - plain.length, vgm_length_limit + 1 - plain.length,
                               static_cast<std::size_t>(UINT_MAX)});
  stream.next_out = plain.bytes.data.get() + plain.length;
  stream.avail_out = static_cast<uInt>(room);
}

// Inflates every gzip member in turn; bytes after the last member that do
// not start another one are left alone. Returns zlib's last result: Z_OK
// when the data ends with a whole member or is too long, Z_MEM_ERROR when
// zlib ran out of memory, another error when the data is not a sound gzip
// stream.
int inflate_members(z_stream& stream, vgm_data& plain) {
  for (;;) {
    make_room(stream, plain);
    int result = inflate(&stream, Z_NO_FLUSH);
    plain.length = static_cast<std::size_t>(stream.next_out - plain.bytes.data.get());
    if (plain.length > vgm_length_limit) return Z_OK;
    if (result == Z_OK) continue;
    if (result != Z_STREAM_END) return result == Z_BUF_ERROR ? Z_DATA_ERROR : result;
    if (!is_gzip(stream.next_in, stream.avail_in)) return Z_OK;
    result = inflateReset(&stream);
    if (result != Z_OK) return result;
  }
}

// Ends zlib's use of the stream however the inflation is left.
struct inflation {
  z_stream stream{};
  inflation() = default;
  inflation(const inflation&) = delete;
  inflation& operator=(const inflation&) = delete;
  ~inflation() { inflateEnd(&stream); }
};

}  // namespace

tune_failure inflate_vgz(const char* path, const unsigned char* packed, std::size_t packed_length,
                         vgm_data& plain) {
  plain = vgm_data{};
  grow_buffer(plain.bytes, 0, first_inflate_size(packed, packed_length));
  inflation zlib;
  zlib.stream.next_in = const_cast<Bytef*>(packed);
  zlib.stream.avail_in = static_cast<uInt>(packed_length);
  int result = inflateInit2(&zlib.stream, 16 + MAX_WBITS);
  if (result == Z_OK) result = inflate_members(zlib.stream, plain);
  if (result == Z_MEM_ERROR) return {tune_fault::out_of_memory, path};
  if (result != Z_OK) return {tune_fault::cannot_inflate, path};
  if (plain.length > vgm_length_limit) return {tune_fault::too_large, path};
  return {};
}
