// PictureReader: the first 8 bytes pick the format and are handed on rather
// than read again, so a PNG need not come from a file that can seek; every
// band of an indexed picture is checked against the length of its table.
#include <cstring>
#include <new>

#include "picture_sources.hpp"

namespace smsimage {
namespace {

// The first index of the band past a table of `entries`, as a fault.
PictureFault checkIndices(const Band& band, int32_t width, size_t entries) {
  if (entries >= 256) return PictureFault{};
  for (int32_t r = 0; r < band.rows; ++r) {
    const uint8_t* row = band.row(r);
    for (int32_t x = 0; x < width; ++x) {
      if (row[x] >= entries) {
        PictureFault fault = pictureFault(PictureFaultKind::indexPastTable, row[x], entries);
        fault.x = x;
        fault.y = band.top + r;
        return fault;
      }
    }
  }
  return PictureFault{};
}

}  // namespace

PictureReader::PictureReader() = default;
PictureReader::~PictureReader() = default;

PictureFault PictureReader::open(FILE* file) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  info_ = PictureInfo{};
  source_.reset();
  PictureFault fault;
  try {
    uint8_t head[8];
    const size_t got = std::fread(head, 1, sizeof head, file);
    if (got == sizeof head && std::memcmp(head, signature, sizeof head) == 0) {
      source_ = openPngBands(file, info_, fault);
    } else {
      source_ = openBitmapBands(file, head, got, info_, fault);
    }
  } catch (const std::bad_alloc&) {
    source_.reset();
    fault = pictureFault(PictureFaultKind::outOfMemory);
  }
  return fault;
}

PictureFault PictureReader::next(Band& band) {
  band = Band{};
  if (!source_) return PictureFault{};
  PictureFault fault;
  try {
    fault = source_->next(band);
  } catch (const std::bad_alloc&) {
    fault = pictureFault(PictureFaultKind::outOfMemory);
  }
  if (!failed(fault) && info_.indexed && band.rows > 0) {
    fault = checkIndices(band, info_.width, info_.table.size());
  }
  if (failed(fault) || band.rows == 0) {
    source_.reset();
    if (failed(fault)) band = Band{};
  }
  return fault;
}

}  // namespace smsimage
