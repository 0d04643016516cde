// smsimage's picture reader for art as editors save it: Windows bitmaps of
// 1, 4, 8, 24 and 32 bits per pixel and PNG files of every colour type and
// bit depth, both sides multiples of 8 pixels. The pixels come out in bands
// of 8 rows from the top, so that a program holds the picture in the form it
// needs (one byte a pixel, say) and never as a whole image of 4 bytes a pixel.
//
//   PictureReader reader;
//   PictureFault fault = reader.open(file);          // headers, colour table
//   Band band;
//   while (fault.kind == PictureFaultKind::none &&
//          (fault = reader.next(band)).kind == PictureFaultKind::none &&
//          band.rows > 0) {
//     ...band.row(r)...                               // 8 rows
//   }
//
// tilecut keeps the narrower reader of image.hpp, whose rules are its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace smsimage {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An alpha below this is a transparent pixel; any other is opaque.
constexpr uint8_t opaqueAlpha = 128;

enum class PictureFormat { bitmap, png };

struct PictureInfo {
  PictureFormat format = PictureFormat::bitmap;
  int32_t width = 0;   // pixels, a multiple of 8
  int32_t height = 0;  // pixels, a multiple of 8
  // Indexed pictures (bitmaps of 1, 4 or 8 bits, palette PNGs) give one
  // index a pixel into `table`; the others red, green, blue, alpha.
  bool indexed = false;
  std::vector<Rgba> table;  // the file's colour table, as long as it says
  unsigned bitsPerPixel = 0;  // as stored: a bitmap's field, a PNG's depth x channels
};

// Eight rows of the picture, the band's first row `top` rows from the top.
struct Band {
  int32_t top = 0;
  int32_t rows = 0;  // 8; 0 once every band has been given
  const uint8_t* pixels = nullptr;  // the band's first row
  // Bytes from one row to the next: less than 0 for a bitmap stored bottom
  // up, whose rows are handed on where the file's bytes were read to.
  ptrdiff_t stride = 0;
  const uint8_t* row(int32_t r) const { return pixels + ptrdiff_t(r) * stride; }
};

// Why a picture was refused. Each program words its own message; `value`,
// `limit`, `x` and `y` say more where the kind names them.
enum class PictureFaultKind {
  none,
  tooShort,             // shorter than a bitmap's 14-byte file header
  notAPicture,          // neither the bitmap nor the PNG signature
  headerCut,            // cut inside the bitmap's information header
  os2Bitmap,            // an OS/2 header (12, 16 or 64 bytes; value: its size)
  headerSize,           // another header size (value)
  planes,               // a plane count other than 1 (value)
  runLength,            // run-length compressed (value: 1 RLE8, 2 RLE4)
  compression,          // another compression (value)
  depth,                // bits per pixel not 1, 4, 8, 24, 32 (value)
  negativeWidth,        // a width below 0 (or a height of -2^31)
  bitFields,            // channel masks that are not whole bytes
  tableTooLong,         // value entries for `limit` (2^bits) indices
  pixelOffset,          // pixel data said to start inside the headers (value)
  tableCut,             // cut inside the colour table
  pixelsCut,            // pixel data past the end of the file, or no length
  sidesNotMultipleOf8,  // width `value`, height `limit`
  indexPastTable,       // index `value` at x, y, the table having `limit`
  pngUnreadable,        // damaged, cut short, over 16384 pixels a side
  outOfMemory,
};

struct PictureFault {
  PictureFaultKind kind = PictureFaultKind::none;
  uint64_t value = 0;
  uint64_t limit = 0;
  int32_t x = 0;
  int32_t y = 0;
};

inline PictureFault pictureFault(PictureFaultKind kind, uint64_t value = 0, uint64_t limit = 0) {
  PictureFault fault;
  fault.kind = kind;
  fault.value = value;
  fault.limit = limit;
  return fault;
}

inline bool failed(const PictureFault& fault) {
  return fault.kind != PictureFaultKind::none;
}

// One format's way from the file to the bands; internal to the library.
class BandSource {
 public:
  virtual ~BandSource() = default;
  // The next band into `band`; rows 0 past the last one.
  virtual PictureFault next(Band& band) = 0;
};

class PictureReader {
 public:
  PictureReader();
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  // Reads the headers and the colour table from `file`, open for reading at
  // its start (a PNG may come from a pipe; a bitmap must allow seeking). The
  // caller keeps the file open until the last band and then closes it.
  PictureFault open(FILE* file);
  const PictureInfo& info() const { return info_; }
  // The next 8 rows, top first; refuses an index past the colour table.
  PictureFault next(Band& band);

 private:
  PictureInfo info_;
  std::unique_ptr<BandSource> source_;
};

}  // namespace smsimage
