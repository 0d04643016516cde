/*
 * Writes 8-bit bitmap files: bmpFile starts from a zeroed block for headers and table, patches the
 * fields at their offsets, drops in what colorTable returns and appends the rows. Fields it does
 * not patch stay 0.
 */
#include "bitmap_maker.hpp"

#include "runner.hpp"

namespace bmptest {

std::string colorTable(const std::vector<uint32_t>& colors) {
  std::string table(1024, '\0');
  for (size_t n = 0; n < colors.size() && n < 256; ++n) {
    table[4 * n] = char(colors[n] & 0xFF);
    table[4 * n + 1] = char((colors[n] >> 8) & 0xFF);
    table[4 * n + 2] = char((colors[n] >> 16) & 0xFF);
  }
  return table;
}

std::string bmpFile(const Picture& p) {
  const size_t pixels = size_t(p.width) * size_t(p.height);
  std::string file(headersAndTable, '\0');
  file[0] = 'B';
  file[1] = 'M';
  runner::putLe32(file, 2, headersAndTable + pixels);
  runner::putLe32(file, pixelOffsetAt, headersAndTable);
  runner::putLe32(file, headerSizeAt, 40);
  runner::putLe32(file, widthAt, uint32_t(p.width));
  runner::putLe32(file, heightAt, uint32_t(p.height));
  runner::putLe16(file, planesAt, 1);
  runner::putLe16(file, bitsAt, 8);
  runner::putLe32(file, 34, pixels);
  runner::putLe32(file, colorsUsedAt, 256);
  file.replace(54, 1024, colorTable(p.colors));
  // Rows are appended without padding, so the width should be a multiple of 4 to meet the format's
  // row alignment.
  for (int32_t row = p.height - 1; row >= 0; --row) {
    const size_t start = size_t(row) * size_t(p.width);
    file.append(p.indices.begin() + long(start),
                p.indices.begin() + long(start + size_t(p.width)));
  }
  return file;
}

}  // namespace bmptest
