// Windows bitmaps as editors save them: a 40-, 108- or 124-byte information
// header; 1, 4 or 8 bits per pixel with a colour table (a colours-used field
// of 0 meaning 2^bits entries), or 24 and 32 bits per pixel (plain, or with
// channel masks of whole bytes, alpha from a 108- or 124-byte header's alpha
// mask); rows bottom-up (positive height) or top-down (negative).
//
// The fields are checked in file order, so a file with several faults is
// refused for the first one met. Bands are read 8 file rows at a time, from
// the bottom of the file for a bottom-up picture: hence a bitmap must come
// from a file that can seek, whose length is checked against the header's
// size before any pixel is read. All fields are little-endian.
#include <sys/types.h>

#include <cstring>

#include "bitmap_fields.hpp"
#include "picture_sources.hpp"

namespace smsimage {
namespace {

// Where each channel of a 32-bit pixel sits: its byte, or -1 for no alpha.
struct Channels {
  int red = 2, green = 1, blue = 0, alpha = -1;
};

struct Layout {
  unsigned bits = 0;
  bool topDown = false;
  uint64_t rowBytes = 0;
  uint64_t offset = 0;  // of the pixel data
  Channels channels;
};

// The byte a mask covers whole, or -1.
int maskByte(uint32_t mask) {
  for (int n = 0; n < 4; ++n) {
    if (mask == uint32_t{0xFF} << (8 * n)) return n;
  }
  return -1;
}

// Red, green, blue (and alpha, when `alpha` is not 0) each a different byte.
bool readMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, Channels& c) {
  c.red = maskByte(red);
  c.green = maskByte(green);
  c.blue = maskByte(blue);
  c.alpha = alpha == 0 ? -1 : maskByte(alpha);
  const int bytes[] = {c.red, c.green, c.blue};
  for (int n = 0; n < 3; ++n) {
    if (bytes[n] < 0 || bytes[n] == c.alpha) return false;
    if (bytes[n] == bytes[(n + 1) % 3]) return false;
  }
  return alpha == 0 || c.alpha >= 0;
}

PictureFault checkKind(const uint8_t* info, PictureInfo& picture) {
  using K = PictureFaultKind;
  const int32_t width = int32_t(le32(info + 4));
  const int32_t height = int32_t(le32(info + 8));
  const uint32_t planes = le16(info + 12), bits = le16(info + 14), compression = le32(info + 16);
  if (planes != 1) return pictureFault(K::planes, planes);
  if (compression == 1 || compression == 2) return pictureFault(K::runLength, compression);
  if (compression != 0 && compression != 3) return pictureFault(K::compression, compression);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return pictureFault(K::depth, bits);
  }
  if (compression == 3 && bits != 32) return pictureFault(K::bitFields, bits);
  if (width < 0 || height == INT32_MIN) return pictureFault(K::negativeWidth);
  const int32_t rows = height < 0 ? -height : height;
  if (width % 8 != 0 || rows % 8 != 0) {
    return pictureFault(K::sidesNotMultipleOf8, uint32_t(width), uint32_t(rows));
  }
  picture.width = width;
  picture.height = rows;
  picture.bitsPerPixel = bits;
  picture.indexed = bits <= 8;
  return PictureFault{};
}

// The information header from its size field on; leaves it in `info`.
PictureFault readInfoHeader(FILE* file, uint8_t (&info)[124], uint32_t& size) {
  using K = PictureFaultKind;
  if (std::fread(info, 1, 4, file) != 4) return pictureFault(K::headerCut);
  size = le32(info);
  if (size == 12 || size == 16 || size == 64) return pictureFault(K::os2Bitmap, size);
  if (size != 40 && size != 108 && size != 124) return pictureFault(K::headerSize, size);
  if (std::fread(info + 4, 1, size - 4, file) != size - 4) return pictureFault(K::headerCut);
  return PictureFault{};
}

// The channel masks of a 32-bit picture: after a 40-byte header, in the
// larger ones; the alpha mask only in those.
PictureFault readChannels(FILE* file, const uint8_t* info, uint32_t size, uint64_t& position,
                          Channels& channels) {
  const bool fields = le32(info + 16) == 3;
  if (size == 40 && !fields) return PictureFault{};
  uint8_t masks[16] = {};
  if (size == 40) {
    if (std::fread(masks, 1, 12, file) != 12) return pictureFault(PictureFaultKind::headerCut);
    position += 12;
  } else {
    std::memcpy(masks, info + 40, 16);
  }
  const uint32_t alpha = size == 40 ? 0 : le32(masks + 12);
  if (!fields) {
    // Plain 32-bit pixels: blue, green, red, then alpha only when the
    // header's alpha mask says so.
    if (alpha == 0xFF000000u) channels.alpha = 3;
    return PictureFault{};
  }
  if (!readMasks(le32(masks), le32(masks + 4), le32(masks + 8), alpha, channels)) {
    return pictureFault(PictureFaultKind::bitFields, 32);
  }
  return PictureFault{};
}

PictureFault readTable(FILE* file, const uint8_t* info, uint64_t& position,
                       PictureInfo& picture) {
  if (!picture.indexed) return PictureFault{};
  const uint32_t most = 1u << picture.bitsPerPixel;
  const uint32_t used = le32(info + 32);
  const uint32_t entries = used == 0 ? most : used;
  if (entries > most) return pictureFault(PictureFaultKind::tableTooLong, entries, most);
  uint8_t table[4 * 256];
  if (std::fread(table, 4, entries, file) != entries) {
    return pictureFault(PictureFaultKind::tableCut);
  }
  position += 4 * uint64_t(entries);
  picture.table.resize(entries);
  for (uint32_t n = 0; n < entries; ++n) {
    picture.table[n] = Rgba{table[4 * n + 2], table[4 * n + 1], table[4 * n], 255};
  }
  return PictureFault{};
}

PictureFault checkPixelData(FILE* file, const PictureInfo& picture, const Layout& layout) {
  const uint64_t bytes = layout.rowBytes * uint64_t(picture.height);
  if (bytes == 0) return PictureFault{};
  const off_t length = fileLength(file);
  if (length < 0 || layout.offset + bytes > uint64_t(length)) {
    return pictureFault(PictureFaultKind::pixelsCut);
  }
  return PictureFault{};
}

class BitmapBands : public BandSource {
 public:
  BitmapBands(FILE* file, const PictureInfo& picture, const Layout& layout)
      : file_(file), width_(picture.width), height_(picture.height), layout_(layout) {}

  PictureFault next(Band& band) override {
    if (top_ >= height_) return PictureFault{};
    if (raw_.empty()) {
      raw_.resize(size_t(8 * layout_.rowBytes));
      if (layout_.bits != 8) pixels_.resize(size_t(8) * size_t(width_) * (layout_.bits < 8 ? 1 : 4));
    }
    // The band's rows lie together in the file, its top row last when the
    // picture is stored bottom-up.
    const uint64_t firstFileRow = layout_.topDown ? uint64_t(top_) : uint64_t(height_ - top_ - 8);
    if (fseeko(file_, off_t(layout_.offset + firstFileRow * layout_.rowBytes), SEEK_SET) != 0 ||
        std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size()) {
      return pictureFault(PictureFaultKind::pixelsCut);
    }
    band.top = top_;
    band.rows = 8;
    top_ += 8;
    const ptrdiff_t rowBytes = ptrdiff_t(layout_.rowBytes);
    if (layout_.bits == 8) {
      // The indices as read, top row first.
      band.pixels = raw_.data() + (layout_.topDown ? 0 : 7 * rowBytes);
      band.stride = layout_.topDown ? rowBytes : -rowBytes;
      return PictureFault{};
    }
    const size_t stride = pixels_.size() / 8;
    for (int32_t r = 0; r < 8; ++r) {
      const uint8_t* in = raw_.data() + size_t(layout_.topDown ? r : 7 - r) * layout_.rowBytes;
      unpackRow(in, pixels_.data() + size_t(r) * stride);
    }
    band.pixels = pixels_.data();
    band.stride = ptrdiff_t(stride);
    return PictureFault{};
  }

 private:
  void unpackRow(const uint8_t* in, uint8_t* out) const {
    const size_t width = size_t(width_);
    if (width == 0) return;  // rows of no pixels: nothing to copy, no buffer at all
    switch (layout_.bits) {
      case 1:
        for (size_t x = 0; x < width; ++x) out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        break;
      case 4:
        for (size_t x = 0; x < width; ++x) out[x] = (in[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
        break;
      case 24:
        for (size_t x = 0; x < width; ++x, in += 3, out += 4) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = 255;
        }
        break;
      default: {
        const Channels& c = layout_.channels;
        for (size_t x = 0; x < width; ++x, in += 4, out += 4) {
          out[0] = in[c.red];
          out[1] = in[c.green];
          out[2] = in[c.blue];
          out[3] = c.alpha < 0 ? 255 : in[c.alpha];
        }
      }
    }
  }

  FILE* file_;
  int32_t width_, height_;
  Layout layout_;
  int32_t top_ = 0;
  std::vector<uint8_t> raw_;     // the band's rows as stored
  std::vector<uint8_t> pixels_;  // the band's rows as given
};

PictureFault readHeaders(FILE* file, const uint8_t* start, size_t got, PictureInfo& picture,
                         Layout& layout) {
  using K = PictureFaultKind;
  uint8_t head[fileHeaderSize];
  if (!readFileHeader(file, start, got, head)) return pictureFault(K::tooShort);
  if (le16(head) != 0x4D42) return pictureFault(K::notAPicture);
  uint8_t info[124];
  uint32_t size = 0;
  PictureFault fault = readInfoHeader(file, info, size);
  if (!failed(fault)) fault = checkKind(info, picture);
  uint64_t position = fileHeaderSize + size;
  if (!failed(fault)) fault = readChannels(file, info, size, position, layout.channels);
  if (!failed(fault)) fault = readTable(file, info, position, picture);
  if (failed(fault)) return fault;
  layout.bits = picture.bitsPerPixel;
  layout.topDown = int32_t(le32(info + 8)) < 0;
  layout.rowBytes = (uint64_t(picture.width) * layout.bits + 31) / 32 * 4;
  layout.offset = le32(head + 10);
  if (layout.offset < position) return pictureFault(K::pixelOffset, layout.offset);
  return checkPixelData(file, picture, layout);
}

}  // namespace

std::unique_ptr<BandSource> openBitmapBands(FILE* file, const uint8_t* head, size_t got,
                                            PictureInfo& info, PictureFault& fault) {
  info.format = PictureFormat::bitmap;
  Layout layout;
  fault = readHeaders(file, head, got, info, layout);
  if (failed(fault)) return nullptr;
  return std::make_unique<BitmapBands>(file, info, layout);
}

}  // namespace smsimage
