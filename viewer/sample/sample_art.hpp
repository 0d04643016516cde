// The viewer's sample art: a 256-colour picture and a Mega Drive name table
// that shows it four times, plain and mirrored, made entirely by this code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.hpp"

namespace sampleArt {

constexpr int pictureWidth = 128;   // 16 tiles across
constexpr int pictureHeight = 96;   // 12 tiles down: 192 tiles in all
constexpr int tilesAcross = pictureWidth / 8;
constexpr int mapWidth = 32;        // Master System name table, in cells
constexpr int mapHeight = 28;

// Colour index of every pixel, top row first, left to right.
std::vector<std::uint8_t> pictureIndices();

// The picture's 256-entry colour table.
std::vector<Rgb> colourTable();

// Mega Drive name-table words, mapWidth x mapHeight, row by row.
std::vector<std::uint16_t> megaDriveMap();

// The picture as an uncompressed, bottom-up, 8-bit Windows bitmap.
std::string bitmapFile();

// The map as big-endian words, the way Mega Drive tools save it.
std::string megaDriveMapFile();

}  // namespace sampleArt
