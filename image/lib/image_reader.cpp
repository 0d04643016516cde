// The one place that picks the reader: the first 8 bytes decide, and they
// are handed on rather than read again, so the file is read once from its
// start to its end and need not be seekable to be told apart.
#include <cstring>

#include "readers.hpp"

namespace smsimage {

ImageRead readImage(FILE* file, ImageParts parts) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t head[8];
  const size_t got = std::fread(head, 1, sizeof head, file);
  if (got == sizeof head && std::memcmp(head, signature, sizeof head) == 0) {
    return readPng(file, parts);
  }
  return readBitmap(file, head, got, parts);
}

}  // namespace smsimage
