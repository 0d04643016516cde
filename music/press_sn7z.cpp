// The compressed output: the plain stream made as ever, then its sn7z form
// (sn7z.hpp), for an output path ending ".sn7z".
#include <cstring>
#include <vector>

#include "sn7z.hpp"
#include "tunepress.hpp"

bool wants_sn7z(const char* path) {
  const std::size_t length = std::strlen(path);
  return length >= 5 && std::strcmp(path + length - 5, ".sn7z") == 0;
}

tune_failure compress_sn7(const char* vgm_path, const sn7_stream& sn7, std::vector<unsigned char>& out) {
  sn7z::plain_stream plain;
  plain.loop_word = sn7.loop_word[0] | sn7.loop_word[1] << 8;
  plain.codes = sn7.codes.data.get();
  plain.count = sn7.codes_length;
  sn7z::result z = sn7z::compress(plain);
  switch (z.failure) {
    case sn7z::problem::none:
      out = std::move(z.bytes);
      return {};
    case sn7z::problem::loop_too_far:
      return {tune_fault::loop_beyond_limit, vgm_path};
    case sn7z::problem::out_of_memory:
      return {tune_fault::out_of_memory, vgm_path};
    case sn7z::problem::not_sn7:
    case sn7z::problem::code_unknown:
      break;
  }
  // Never for a stream that convert_vgm made.
  return {tune_fault::cannot_compress, vgm_path};
}
