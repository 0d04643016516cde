// What both PNG readers (readers.hpp's indexed one for tilecut, the picture
// reader's bands) hold a file to: the same limits, damage anywhere an error,
// libpng's own messages left out for the callers' that name the file.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>

namespace smsimage {

// Largest side accepted, in pixels. A header above it is refused before any
// buffer of the image's size exists.
constexpr png_uint_32 maxPngSide = 16384;

// Deflate turns one compressed byte into at most 1,032 bytes, so a file of n
// bytes can hold at most about 1,032 * n bytes of image data.
constexpr uint64_t deflateMaxRatio = 1032;

inline void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void pngWarning(png_structp, png_const_charp) {}

// After the 8 signature bytes: damage anywhere is an error, also in chunks
// that are skipped; unknown chunks are skipped unread.
inline void setPngRules(png_structp png) {
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, maxPngSide, maxPngSide);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// A header promising more image data than the file could hold even at
// deflate's best ratio is a cut-off file; refusing it keeps a tiny forged
// file from making the program allocate a buffer of the promised size.
// `fileSize` 0: not known, nothing refused.
inline bool pngDataFits(png_structp png, png_infop info, uint64_t fileSize) {
  if (fileSize == 0) return true;
  const uint64_t bits = uint64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info) *
                        png_get_image_width(png, info) * png_get_image_height(png, info);
  return bits / 8 <= deflateMaxRatio * fileSize + 1024;
}

// Length of the whole file, or 0 when it cannot be told; leaves the read
// position where it was.
inline uint64_t measureFile(FILE* file) {
  const off_t here = ftello(file);
  if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t size = ftello(file);
  if (fseeko(file, here, SEEK_SET) != 0) return 0;
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace smsimage
