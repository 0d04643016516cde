// The two formats behind PictureReader; internal to the library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "picture.hpp"

namespace smsimage {

// `head` holds the first `got` bytes of the file (at most 8), already read.
// Fills `info`; on a fault returns null and sets `fault`.
std::unique_ptr<BandSource> openBitmapBands(FILE* file, const uint8_t* head, size_t got,
                                            PictureInfo& info, PictureFault& fault);

// The 8-byte PNG signature has been read.
std::unique_ptr<BandSource> openPngBands(FILE* file, PictureInfo& info, PictureFault& fault);

}  // namespace smsimage
