/*
 * Builds a picture by copying 8 x 8 cells out of the background sample, and gives it back as a
 * bitmap file or as the colour codes of some of its cells, both through the same colour table.
 */
#include "pictures.hpp"

#include "background_art.hpp"
#include "screen.hpp"

namespace pictures {

namespace {

// Unsigned products wrap, so the same place gives the same cell on every run: 0,0 takes cell 0,
// and 1,0 takes 73856093 % 768 = 605.
int sampleCellFor(int x, int y) {
  const unsigned mixed = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
  return int(mixed % unsigned(backgroundArt::cellsAcross * backgroundArt::cellsDown));
}

}  // namespace

Picture scattered(int cellsAcross, int cellsDown) {
  const std::vector<std::uint8_t> sample = backgroundArt::pictureIndices();
  Picture p;
  p.cellsAcross = cellsAcross;
  p.cellsDown = cellsDown;
  p.indices.resize(size_t(p.width()) * size_t(p.height()));
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      const int cell = sampleCellFor(x / 8, y / 8);
      const int sx = cell % backgroundArt::cellsAcross * 8 + x % 8;
      const int sy = cell / backgroundArt::cellsAcross * 8 + y % 8;
      p.indices[size_t(y) * size_t(p.width()) + size_t(x)] = sample[size_t(sy) * backgroundArt::width + size_t(sx)];
    }
  }
  return p;
}

std::string bitmapOf(const Picture& p) {
  return sampleArt::bitmapFile(p.width(), p.height(), p.indices, backgroundArt::colourTable());
}

std::vector<std::uint8_t> codesOf(const Picture& p, int x, int y, int across, int down) {
  const std::vector<sampleArt::Rgb> table = backgroundArt::colourTable();
  std::vector<std::uint8_t> codes;
  // The arguments count cells, the loops pixels; the block must lie inside the picture, as nothing
  // checks it here.
  for (int py = y * 8; py < (y + down) * 8; ++py) {
    for (int px = x * 8; px < (x + across) * 8; ++px) {
      codes.push_back(screen::codeOf(table[p.indices[size_t(py) * size_t(p.width()) + size_t(px)]]));
    }
  }
  return codes;
}

}  // namespace pictures
