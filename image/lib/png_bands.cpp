// PNG files of every colour type and bit depth, through libpng's own
// transformations: a palette PNG gives its indices (packed ones unpacked to
// a byte each) and its PLTE as the table, with tRNS alpha; every other type
// gives red, green, blue, alpha, 8 bits each (grey copied to all three,
// fewer bits widened, 16 bits scaled by libpng's rounding, tRNS made alpha,
// opaque alpha added where the file has none).
//
// A file that is not interlaced is read 8 rows at a time; an interlaced one
// needs every pass before any row is whole, so it is decoded whole first.
//
// libpng reports a fault by calling our error handler, which jumps back to
// the setjmp of the member function that called libpng. Those functions keep
// only trivially destructible locals and make no buffer between the setjmp
// and the call, so the jump skips nothing that would need cleaning up.
#include <png.h>

#include <csetjmp>

#include "picture_sources.hpp"
#include "png_rules.hpp"

namespace smsimage {
namespace {

class PngBands : public BandSource {
 public:
  PngBands() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngBands() override { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngBands(const PngBands&) = delete;
  PngBands& operator=(const PngBands&) = delete;

  PictureFault open(FILE* file, PictureInfo& picture) {
    if (info_ == nullptr) return pictureFault(PictureFaultKind::outOfMemory);
    const uint64_t fileSize = measureFile(file);
    const PictureFault fault = readHeader(file, picture);
    if (failed(fault)) return fault;
    if (!pngDataFits(png_, info_, fileSize)) return pictureFault(PictureFaultKind::pngUnreadable);
    height_ = picture.height;
    readTable(picture);
    const size_t rows = interlaced_ ? size_t(height_) : 8;
    if (height_ > 0) {
      buffer_.resize(rows * rowBytes_);
      pointers_.resize(rows);
      for (size_t y = 0; y < rows; ++y) pointers_[y] = buffer_.data() + y * rowBytes_;
    }
    return PictureFault{};
  }

  PictureFault next(Band& band) override {
    if (top_ >= height_) return finish();
    if (!readRows()) return pictureFault(PictureFaultKind::pngUnreadable);
    band.top = top_;
    band.rows = 8;
    band.stride = ptrdiff_t(rowBytes_);
    band.pixels = buffer_.data() + (interlaced_ ? size_t(top_) * rowBytes_ : 0);
    top_ += 8;
    return PictureFault{};
  }

 private:
  // Header checks in order, then the transformations.
  PictureFault readHeader(FILE* file, PictureInfo& picture) {
    if (setjmp(png_jmpbuf(png_))) return pictureFault(PictureFaultKind::pngUnreadable);
    png_init_io(png_, file);
    setPngRules(png_);
    png_read_info(png_, info_);
    const png_uint_32 width = png_get_image_width(png_, info_);
    const png_uint_32 height = png_get_image_height(png_, info_);
    if (width % 8 != 0 || height % 8 != 0) {
      return pictureFault(PictureFaultKind::sidesNotMultipleOf8, width, height);
    }
    picture.format = PictureFormat::png;
    picture.width = int32_t(width);
    picture.height = int32_t(height);
    picture.indexed = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE;
    picture.bitsPerPixel = unsigned(png_get_bit_depth(png_, info_)) * png_get_channels(png_, info_);
    setTransformations(picture.indexed);
    interlaced_ = png_set_interlace_handling(png_) > 1;
    png_read_update_info(png_, info_);
    rowBytes_ = png_get_rowbytes(png_, info_);
    if (rowBytes_ != size_t(width) * (picture.indexed ? 1 : 4)) {
      return pictureFault(PictureFaultKind::pngUnreadable);
    }
    return PictureFault{};
  }

  void setTransformations(bool indexed) {
    if (indexed) {
      png_set_packing(png_);
      return;
    }
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
  }

  void readTable(PictureInfo& picture) const {
    if (!picture.indexed) return;
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png_, info_, &entries, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_get_tRNS(png_, info_, &alpha, &alphas, nullptr);
    picture.table.resize(size_t(count));
    for (int n = 0; n < count; ++n) {
      picture.table[size_t(n)] = Rgba{entries[n].red, entries[n].green, entries[n].blue,
                                      n < alphas ? alpha[n] : uint8_t{255}};
    }
  }

  // The next 8 rows into the buffer, or, interlaced, the whole image once.
  bool readRows() {
    if (setjmp(png_jmpbuf(png_))) return false;
    if (!interlaced_) {
      png_read_rows(png_, pointers_.data(), nullptr, 8);
    } else if (top_ == 0) {
      png_read_image(png_, pointers_.data());
    }
    return true;
  }

  // After the last band: the chunks after the image data, checked too.
  PictureFault finish() {
    if (finished_) return PictureFault{};
    if (setjmp(png_jmpbuf(png_))) return pictureFault(PictureFaultKind::pngUnreadable);
    png_read_end(png_, nullptr);
    finished_ = true;
    return PictureFault{};
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool interlaced_ = false;
  bool finished_ = false;
  int32_t height_ = 0;
  int32_t top_ = 0;
  size_t rowBytes_ = 0;
  std::vector<png_byte> buffer_;  // 8 rows, or every row when interlaced
  std::vector<png_bytep> pointers_;
};

}  // namespace

std::unique_ptr<BandSource> openPngBands(FILE* file, PictureInfo& info, PictureFault& fault) {
  auto source = std::make_unique<PngBands>();
  fault = source->open(file, info);
  if (failed(fault)) return nullptr;
  return source;
}

}  // namespace smsimage
