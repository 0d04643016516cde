/*
 * Decodes a picture a second time, from the whole file held in one string, and compares the result
 * pixel by pixel with what the picture reader or the colour gathering gave. The three public
 * checks all go through decode, which picks the PNG or the bitmap path and fills a Decoded with
 * one byte a pixel for indexed pictures and four otherwise, top row first. Each check returns the
 * first difference it meets as text, or an empty string when there is none.
 */
#include "picture_plain.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "colour_oracle.hpp"
#include "fuzz_files.hpp"

namespace picturecheck {

namespace {

// Little-endian: the highest byte is taken first and shifted up, so the bytes 36 04 00 00 give
// 0x436, or 1078. Reading past the end makes at() throw instead of returning stray memory.
uint32_t le(const std::string& f, size_t at, size_t bytes) {
  uint32_t v = 0;
  for (size_t n = bytes; n-- > 0;) v = v << 8 | uint8_t(f.at(at + n));
  return v;
}

// Each pixel's index (indexed) or red, green, blue, alpha; the table.
struct Decoded {
  bool ok = false;
  int32_t width = 0, height = 0;
  bool indexed = false;
  std::vector<smsimage::Rgba> table;
  std::vector<uint8_t> pixels;
};

// Distance of the mask's lowest set bit from bit 0: 0xFF00 gives 8. The test for zero ends the
// loop for an empty mask, which would otherwise shift for ever.
int shiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

Decoded decodeBitmap(const std::string& f) {
  Decoded d;
  const uint32_t offset = le(f, 10, 4), header = le(f, 14, 4), bits = le(f, 28, 2);
  const uint32_t compression = le(f, 30, 4);
  const int32_t height = int32_t(le(f, 22, 4));
  d.width = int32_t(le(f, 18, 4));
  d.height = height < 0 ? -height : height;
  d.indexed = bits <= 8;
  if (d.indexed) {
    // A count of 0 stands for a full table, so 4 bits a pixel then mean 16 entries.
    const uint32_t used = le(f, 46, 4), entries = used == 0 ? 1u << bits : used;
    for (uint32_t n = 0; n < entries; ++n) {
      // The table follows the 14-byte file header and the information header, whose length varies.
      // Entries are stored blue, green, red and a fourth byte that is not used, so alpha is set to
      // 255.
      const size_t at = 14 + header + 4 * n;
      d.table.push_back({uint8_t(f.at(at + 2)), uint8_t(f.at(at + 1)), uint8_t(f.at(at)), 255});
    }
  }
  // 32 bits: the masks of red, green, blue and alpha.
  uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
  if (compression == 3) {
    // The three colour masks start at byte 54, behind the first 40 bytes of the information
    // header; the alpha mask, at byte 66, exists only in the longer headers.
    for (int n = 0; n < 3; ++n) masks[n] = le(f, 14 + 40 + 4 * size_t(n), 4);
    if (header >= 108) masks[3] = le(f, 14 + 52, 4);
  } else if (header >= 108 && le(f, 14 + 52, 4) == 0xFF000000u) {
    masks[3] = 0xFF000000u;
  }
  // Rows are padded to whole groups of 4 bytes: 24 pixels of 1 bit need 3 bytes and take 4.
  const size_t rowBytes = (size_t(d.width) * bits + 31) / 32 * 4;
  for (int32_t y = 0; y < d.height; ++y) {
    // A negative height means the top row is stored first; otherwise the bottom row is, and y is
    // turned round so that pixels still come out top row first.
    const size_t row = offset + rowBytes * size_t(height < 0 ? y : d.height - 1 - y);
    for (int32_t x = 0; x < d.width; ++x) {
      const size_t bit = size_t(x) * bits, at = row + bit / 8;
      if (d.indexed) {
        // The leftmost pixel sits in the highest bits. With 4 bits a pixel, x = 0 shifts by 4 and
        // x = 1 by 0, both within the same byte.
        d.pixels.push_back(uint8_t(uint8_t(f.at(at)) >> (8 - bits - bit % 8) & ((1u << bits) - 1)));
      } else if (bits == 24) {
        d.pixels.insert(d.pixels.end(), {uint8_t(f.at(at + 2)), uint8_t(f.at(at + 1)), uint8_t(f.at(at)), 255});
      } else {
        const uint32_t v = le(f, at, 4);
        for (int n = 0; n < 3; ++n) d.pixels.push_back(uint8_t((v & masks[n]) >> shiftOf(masks[n])));
        d.pixels.push_back(masks[3] == 0 ? 255 : uint8_t((v & masks[3]) >> shiftOf(masks[3])));
      }
    }
  }
  d.ok = true;
  return d;
}

struct Memory {
  const std::string* bytes;
  size_t at;
};

void readMemory(png_structp png, png_bytep out, size_t length) {
  auto* m = static_cast<Memory*>(png_get_io_ptr(png));
  // png_error does not return: it goes through jump back to the setjmp in decodePngStream, so the
  // copy below never runs on too few bytes.
  if (m->bytes->size() - m->at < length) png_error(png, "cut short");
  std::memcpy(out, m->bytes->data() + m->at, length);
  m->at += length;
}

void quiet(png_structp, png_const_charp) {}
void jump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng jumps back here on a fault; nothing in this frame needs destroying.
bool decodePngStream(png_structp png, png_infop info, Memory* m, Decoded* d,
                     std::vector<png_bytep>* rows) {
  // Has to come before the libpng calls below, since a fault in one of them lands here. The pixels
  // and row pointers belong to the caller, so the jump skips no destructor of theirs.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, m, readMemory);
  png_set_user_limits(png, 16384, 16384);
  png_read_info(png, info);
  d->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (d->indexed) {
    png_colorp entries;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    for (int n = 0; n < count; ++n) {
      // tRNS may be shorter than the palette; the entries it does not reach are opaque.
      d->table.push_back({entries[n].red, entries[n].green, entries[n].blue,
                          n < alphas ? alpha[n] : uint8_t{255}});
    }
    // Spreads indices of 1, 2 or 4 bits to a byte each without scaling them, so a pixel byte is
    // the index itself.
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the picture has none after the expansion, so every pixel
    // takes four bytes.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  // Must be asked for before the update below, so that png_read_image runs all passes of an
  // interlaced picture.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d->width = int32_t(png_get_image_width(png, info));
  d->height = int32_t(png_get_image_height(png, info));
  const size_t rowBytes = png_get_rowbytes(png, info);
  d->pixels.resize(rowBytes * size_t(d->height));
  // The row pointers point into d->pixels, which therefore must not change size from here on.
  for (int32_t y = 0; y < d->height; ++y) rows->push_back(d->pixels.data() + size_t(y) * rowBytes);
  png_read_image(png, rows->data());
  return true;
}

Decoded decodePng(const std::string& f) {
  Decoded d;
  Memory m{&f, 0};
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump, quiet);
  png_infop info = png_create_info_struct(png);
  d.ok = decodePngStream(png, info, &m, &d, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

// Anything without "PNG" at bytes 1 to 3 is read as a bitmap.
Decoded decode(const std::string& f) {
  return f.size() > 8 && f.compare(1, 3, "PNG") == 0 ? decodePng(f) : decodeBitmap(f);
}

// Turns a pixel number into a place: n = 19 in a picture 8 wide is x 3, y 2.
std::string at(size_t n, int32_t width) {
  return "x " + std::to_string(n % size_t(width)) + ", y " + std::to_string(n / size_t(width));
}

}  // namespace

std::string pixelsFault(const std::string& file, const Plain& read) {
  const Decoded d = decode(file);
  if (!d.ok) return "taken, but the plain reading fails";
  if (d.width != read.width || d.height != read.height || d.indexed != read.indexed) {
    return "another size or kind than the plain reading's";
  }
  if (read.indexed) {
    if (read.table.size() != d.table.size()) return "another table length";
    for (size_t n = 0; n < d.table.size(); ++n) {
      const smsimage::Rgba &a = read.table[n], &b = d.table[n];
      if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return "table entry " + std::to_string(n);
    }
  }
  // With no pixels kept, only the size, kind and table have been compared.
  if (read.pixels.empty()) return "";
  if (read.pixels.size() != d.pixels.size()) return "another number of pixel bytes";
  const size_t bytes = read.indexed ? 1 : 4;
  for (size_t n = 0; n < d.pixels.size(); ++n) {
    if (read.pixels[n] != d.pixels[n]) return "the pixel at " + at(n / bytes, d.width);
  }
  return "";
}

std::string indexFault(const std::string& file, const smsimage::PictureFault& fault) {
  const Decoded d = decode(file);
  if (!d.ok || !d.indexed) return "";  // refused for damage the plain reading meets too
  // The pixels run top row first, so the first index past the table found here is the one the
  // refusal must name, with its value and the table's length; the loop ends there either way.
  for (size_t n = 0; n < d.pixels.size(); ++n) {
    if (d.pixels[n] < d.table.size()) continue;
    if (int64_t(n) != int64_t(fault.y) * d.width + fault.x || d.pixels[n] != fault.value ||
        d.table.size() != fault.limit) {
      return "index past the table named at x " + std::to_string(fault.x) + ", y " +
             std::to_string(fault.y) + ", the first at " + at(n, d.width);
    }
    return "";
  }
  return "an index past the table refused where there is none";
}

std::string coloursFault(const std::string& path, const smsimage::CellColours& colours) {
  const Decoded d = decode(fuzzfiles::readAll(path));
  const bool gg = colours.console == smsimage::Console::gameGear;
  for (size_t n = 0; n < colours.values.size(); ++n) {
    smsimage::Rgba c;
    if (d.indexed) {
      c = d.table.at(d.pixels[n]);
    } else {
      c = {d.pixels[4 * n], d.pixels[4 * n + 1], d.pixels[4 * n + 2], d.pixels[4 * n + 3]};
    }
    if (colours.values[n] == 255) continue;  // past the numbers a byte holds
    const smsimage::PictureColour& number = colours.colours.at(colours.values[n]);
    // Alpha below 128 counts as transparent. That is compared first, because a transparent
    // number's colour is not looked at.
    if ((c.a < 128) != number.transparent) return "the transparency at " + at(n, colours.width);
    const unsigned nearest = colouroracle::nearestColour(c.r, c.g, c.b, gg);
    if (!number.transparent && number.colour != nearest) return "the colour at " + at(n, colours.width);
  }
  return "";
}

}  // namespace picturecheck
