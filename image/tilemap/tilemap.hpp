// tilemap: an 8-bit indexed picture in; its unique 8 x 8 tiles, a Master
// System name table and optionally its palette out, all or nothing.
//
// Every failure is one line on standard error, "tilemap: PATH: reason"
// (or "tilemap: reason" for the command line), and exit status 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image.hpp"
#include "input_file.hpp"
#include "outputs.hpp"

struct Options {
  std::string image;
  std::string tiles;
  std::string map;
  std::optional<std::string> palette;
  std::optional<std::string> tileset;
  std::optional<std::string> priorityMask;
  int32_t base = 0;        // number of the first tile
  int32_t maxTiles = 448;  // tile numbers from this one up are refused
  bool flip = true;
  bool priority = false;
};

enum class Parsed { run, answered, refused };

// Reads the command line into `options`. --help and --version are answered
// here (answered); a refused command line has had its message.
Parsed parseCommandLine(int argc, char** argv, Options& options);

// Messages. Each returns 1, the exit status of a failed run.
int fail(const std::string& path, const std::string& reason);
int failWithErrno(const std::string& path, int error);

// An input named on the command line, opened (common/input_file.hpp).
using Input = common::Input;

// Opens `path` for reading.
int openInputPath(const std::string& path, Input& input);

// Reads the picture (or a mask) from an opened input; `parts` as for
// smsimage::readImage. Closes the input.
int readPicture(Input& input, smsimage::ImageParts parts, smsimage::Image& image);

// Reads a tileset: 32-byte patterns, the length a multiple of 32. Closes
// the input.
int readTileset(Input& input, std::vector<uint8_t>& tiles);

// One flag per cell, reading order: the mask has a non-zero index in it.
int maskCells(const smsimage::Image& mask, const smsimage::Image& image,
              const std::string& maskPath, std::vector<uint8_t>& cells);

// What the cells of the picture became.
struct Tiling {
  std::vector<uint8_t> newTiles;     // 32 bytes each, in the order made
  std::vector<uint16_t> entries;     // one per cell, reading order
  bool spritePalette = false;        // some cell uses it
};

// Cuts the picture into cells and matches each against the known tiles.
// `priorityCells` is empty or has one flag per cell.
int tileCells(const smsimage::Image& image, const std::string& imagePath,
              const Options& options, const std::vector<uint8_t>& tileset,
              const std::vector<uint8_t>& priorityCells, Tiling& tiling);

// Words a failure of the common library as tilemap's message.
int failWith(const common::Failure& failure);

// The bytes of TILES and MAP as their suffixes ask: raw, or compressed for
// ".psgcompr" and ".stmcompr".
bool isCompressedMap(const std::string& path);
std::vector<uint8_t> tilesFileBytes(const std::string& path,
                                    const std::vector<uint8_t>& tiles);
std::vector<uint8_t> mapFileBytes(const std::string& path,
                                  const std::vector<uint16_t>& entries,
                                  size_t width);
