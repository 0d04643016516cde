// The two file formats behind readImage; internal to the library.
#pragma once

#include <cstddef>
#include <cstdio>

#include "image.hpp"

namespace smsimage {

// `head` holds the first `got` bytes of the file (at most 8), already read.
ImageRead readBitmap(FILE* file, const uint8_t* head, size_t got,
                     ImageParts parts);

// The 8-byte PNG signature has been read.
ImageRead readPng(FILE* file, ImageParts parts);

}  // namespace smsimage
