// Pictures of any size for the screen tests, made of the background
// sample's cells: each cell of the picture is one of the sample's 768,
// chosen by its place, so that no part of the picture looks like the part
// beside it, and tilemap finds no more tiles than the sample's 48 however
// large the picture is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct Picture {
  int cellsAcross = 0, cellsDown = 0;
  std::vector<std::uint8_t> indices;  // colour index of every pixel, top row first
  int width() const { return cellsAcross * 8; }
  int height() const { return cellsDown * 8; }
};

Picture scattered(int cellsAcross, int cellsDown);

// The picture as an 8-bit bitmap in the sample's colours.
std::string bitmapOf(const Picture& picture);

// The colour codes (00BBGGRR) of `across` x `down` cells from cell x,y on.
std::vector<std::uint8_t> codesOf(const Picture& picture, int x, int y, int across, int down);

}  // namespace pictures
