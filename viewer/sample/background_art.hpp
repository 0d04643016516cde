// The viewer's background sample: a 256 x 192 picture, one screen, for
// tilemap. It is drawn from a few tile patterns, each placed plain and
// flipped (H, V, both) and in both palettes (colour indices 0-15 and 16-31),
// so tilemap finds few tiles, reuses them flipped and sets the sprite-palette
// bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.hpp"

namespace backgroundArt {

constexpr int width = 256;
constexpr int height = 192;
constexpr int cellsAcross = width / 8;
constexpr int cellsDown = height / 8;
// Patterns the picture is drawn from; no two are the same, even flipped,
// and none is the same as itself flipped.
constexpr int patternCount = 48;

// Colour index of every pixel (0 to 31), top row first, left to right.
std::vector<std::uint8_t> pictureIndices();

// The picture's 256-entry colour table: entries 0-31 are 32 different
// Master System colours.
std::vector<sampleArt::Rgb> colourTable();

// The picture as an 8-bit bitmap.
std::string bitmapFile();

}  // namespace backgroundArt
