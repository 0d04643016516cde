// Indexed PNG input: the second image format beside the 8-bit bitmap.
//
// A palette PNG (colour type 3, 1, 2, 4 or 8 bits per index, interlaced or
// not) gives the same job state as the bitmap reader: one colour index per
// pixel in `bmp`, bottom row first, or the colour table in `color` with the
// PLTE entries as blue, green, red, 0 and black past the end of PLTE.
//
// libpng reports a fault by calling our error handler, which jumps back to
// the setjmp in readPngStream. Every function that runs between that setjmp and
// libpng keeps only trivially destructible locals, so the jump skips nothing
// that would need cleaning up; the pixel and row buffers live at file scope.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tilecut.hpp"

namespace {

// Largest side accepted, in pixels. A header above it is refused before any
// buffer of the image's size exists.
constexpr png_uint_32 maxPngSide = 16384;

// Deflate turns one compressed byte into at most 1,032 bytes, so a file of n
// bytes can hold at most about 1,032 * n bytes of packed pixel data.
constexpr uint64_t deflateMaxRatio = 1032;

// One pointer per image row, top row first, each pointing into `bmp`.
std::vector<png_bytep> pngRows;

// A single row of packed indices, for reading through the image data when
// only the palette is wanted.
std::vector<png_byte> pngScratchRow;

// Length of the input file in bytes, or 0 when it cannot be told.
uint64_t pngFileSize = 0;

int32_t pngFail(const char* message) {
  std::fprintf(stderr, message, bmpPath);
  return 1;
}

// libpng's own messages are replaced by ours, which name the file.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Damage anywhere is an error, also in chunks that are skipped; chunks other
// than IHDR, PLTE, tRNS, IDAT and IEND are skipped unread, and tRNS is never
// applied since no expanding transformation is asked for.
void setPngRules(png_structp png) {
  png_set_user_limits(png, maxPngSide, maxPngSide);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

void copyPngPalette(png_structp png, png_infop info) {
  std::memset(color, 0, sizeof color);
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) return;
  for (int n = 0; n < count && n < 256; ++n) {
    color[4 * n] = entries[n].blue;
    color[4 * n + 1] = entries[n].green;
    color[4 * n + 2] = entries[n].red;
  }
}

// A header promising more pixel data than the file could hold even at
// deflate's best ratio is a cut-off file; refusing it here keeps a tiny forged
// file from making the program allocate a buffer of the promised size.
bool pngDataFits(png_structp png, png_infop info) {
  if (pngFileSize == 0) return true;
  const uint64_t bits = uint64_t{png_get_bit_depth(png, info)} *
                        png_get_image_width(png, info) *
                        png_get_image_height(png, info);
  return bits / 8 <= deflateMaxRatio * pngFileSize + 1024;
}

void allocatePngPixels(size_t count) {
  try {
    makeBuffer(bmp, count);
    pngRows.resize(static_cast<size_t>(bmpHeight));
  } catch (const std::bad_alloc&) {
    std::exit(1);
  }
}

// A palette run needs no pixels, but the image data is read through all the
// same, one row at a time, so that a cut or damaged file is refused as it is
// for a pattern run.
void checkPngPixels(png_structp png, png_infop info) {
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  try {
    pngScratchRow.resize(png_get_rowbytes(png, info));
  } catch (const std::bad_alloc&) {
    std::exit(1);
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = 0; y < bmpHeight; ++y) {
      png_read_row(png, pngScratchRow.data(), nullptr);
    }
  }
  png_read_end(png, nullptr);
}

// Decodes straight into `bmp`: row y of the picture (from the top) lands where
// the bitmap file would have it, bmpHeight - 1 - y rows from the start.
void decodePngPixels(png_structp png, png_infop info) {
  const size_t width = static_cast<size_t>(bmpWidth);
  const size_t height = static_cast<size_t>(bmpHeight);
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width) png_error(png, "row size");
  allocatePngPixels(width * height);
  for (size_t y = 0; y < height; ++y) {
    pngRows[y] = bmp.data() + (height - 1 - y) * width;
  }
  png_read_image(png, pngRows.data());
  png_read_end(png, nullptr);
}

// Header checks in order, then the palette or the pixels. Returns 0 or 1.
int32_t readPngStream(png_structp png, png_infop info, FILE* file) {
  if (setjmp(png_jmpbuf(png))) return pngFail("Cannot read PNG file: %s\n");
  png_init_io(png, file);
  setPngRules(png);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    return pngFail("Not an indexed PNG image: %s\n");
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width % 8 != 0 || height % 8 != 0) {
    return pngFail("Width or height is not n * 8 pixels: %s\n");
  }
  bmpWidth = static_cast<int32_t>(width);
  bmpHeight = static_cast<int32_t>(height);
  if (!pngDataFits(png, info)) return pngFail("Cannot read PNG file: %s\n");
  if (makeType == 1) {
    copyPngPalette(png, info);
    checkPngPixels(png, info);
    return 0;
  }
  decodePngPixels(png, info);
  return 0;
}

uint64_t measureFile(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::rewind(file);
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace

int32_t readPng() {
  FILE* file = std::fopen(bmpPath, "rb");
  if (file == nullptr) return pngFail("Cannot read PNG file: %s\n");
  pngFileSize = measureFile(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                           pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) std::exit(1);
  const int32_t result = readPngStream(png, info, file);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (result != 0) {
    bmpWidth = 0;
    bmpHeight = 0;
  }
  return result;
}
