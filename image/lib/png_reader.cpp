// Indexed PNG input: a palette PNG (colour type 3, 1, 2, 4 or 8 bits per
// index, interlaced or not) read into the same Image as a bitmap: one
// colour index per pixel, bottom row first, and the PLTE entries as blue,
// green, red, 0, black past the end of PLTE.
//
// libpng reports a fault by calling our error handler, which jumps back to
// the setjmp in readPngStream. Every function that runs between that setjmp
// and libpng keeps only trivially destructible locals, so the jump skips
// nothing that would need cleaning up; the buffers live in the PngJob of
// readPng, above the setjmp.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "buffer.hpp"
#include "png_rules.hpp"
#include "readers.hpp"

namespace smsimage {
namespace {

struct PngJob {
  ImageParts parts;
  uint64_t fileSize = 0;  // 0 when it cannot be told
  ImageRead read;
  std::vector<png_bytep> rows;        // one per row, top row first
  std::vector<png_byte> scratchRow;   // for reading through the data
  bool outOfMemory = false;
};

void copyPngPalette(png_structp png, png_infop info, Image& image) {
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE) return;
  for (int n = 0; n < count && n < 256; ++n) {
    image.colorTable[4 * n] = entries[n].blue;
    image.colorTable[4 * n + 1] = entries[n].green;
    image.colorTable[4 * n + 2] = entries[n].red;
  }
}

// Runs `allocate`; when memory runs out, ends the read through libpng's
// error path, outside the catch block.
template <typename Allocate>
void allocateOrFail(png_structp png, PngJob* job, Allocate allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    job->outOfMemory = true;
  }
  if (job->outOfMemory) png_error(png, "out of memory");
}

// Colours only: the image data is read through all the same, one row at a
// time, so that a cut or damaged file is refused as it is for pixels.
void checkPngPixels(png_structp png, png_infop info, PngJob* job) {
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  allocateOrFail(png, job, [&] { job->scratchRow.resize(rowBytes); });
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = 0; y < job->read.image.height; ++y) {
      png_read_row(png, job->scratchRow.data(), nullptr);
    }
  }
  png_read_end(png, nullptr);
}

// Decodes straight into the pixels: row y of the picture (from the top)
// lands where a bitmap file would have it, height - 1 - y rows from the start.
void decodePngPixels(png_structp png, png_infop info, PngJob* job) {
  Image& image = job->read.image;
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width) png_error(png, "row size");
  allocateOrFail(png, job, [&] {
    makeBuffer(image.pixels, width * height);
    job->rows.resize(height);
  });
  for (size_t y = 0; y < height; ++y) {
    job->rows[y] = image.pixels.data() + (height - 1 - y) * width;
  }
  png_read_image(png, job->rows.data());
  png_read_end(png, nullptr);
}

// Header checks in order, then the palette and the pixels. Returns the fault.
ImageFault readPngStream(png_structp png, png_infop info, FILE* file,
                         PngJob* job) {
  if (setjmp(png_jmpbuf(png))) {
    return job->outOfMemory ? ImageFault::outOfMemory : ImageFault::pngUnreadable;
  }
  png_init_io(png, file);
  setPngRules(png);  // tRNS is never applied: no expanding transformation is asked for
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    return ImageFault::pngNotIndexed;
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width % 8 != 0 || height % 8 != 0) return ImageFault::sidesNotMultipleOf8;
  job->read.image.width = static_cast<int32_t>(width);
  job->read.image.height = static_cast<int32_t>(height);
  if (!pngDataFits(png, info, job->fileSize)) return ImageFault::pngUnreadable;
  copyPngPalette(png, info, job->read.image);
  if (job->parts == ImageParts::colors) {
    checkPngPixels(png, info, job);
  } else {
    decodePngPixels(png, info, job);
  }
  return ImageFault::none;
}


}  // namespace

ImageRead readPng(FILE* file, ImageParts parts) {
  PngJob job;
  job.parts = parts;
  job.fileSize = measureFile(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                           pngError, pngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    job.read.fault = ImageFault::outOfMemory;
    return job.read;
  }
  const ImageFault fault = readPngStream(png, info, file, &job);
  png_destroy_read_struct(&png, &info, nullptr);
  if (fault != ImageFault::none) {
    ImageRead refused;
    refused.fault = fault;
    return refused;
  }
  return std::move(job.read);
}

}  // namespace smsimage
