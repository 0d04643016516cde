// tilemap: an 8-bit indexed picture in; its unique 8 x 8 tiles, a Master
// System name table and optionally its palette out, all or nothing.
//
// Every failure is one line on standard error, "tilemap: PATH: reason"
// (or "tilemap: reason" for the command line), and exit status 1.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image.hpp"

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

// Which file an open file or an existing path is.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

// An input named on the command line, opened.
struct Input {
  std::string path;
  FILE* file = nullptr;
  FileId id;
};

// Opens `path` for reading; refuses a folder.
int openInput(const std::string& path, Input& input);
void closeInput(Input& input);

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

// An output file: where its bytes go and how they get there.
struct Output {
  std::string path;  // as given, for messages
  std::vector<uint8_t> bytes;
  std::string destination;  // symbolic links followed
  bool exists = false;
  bool inPlace = false;  // exists and is no regular file: written through
  FileId id;             // when it exists
  mode_t mode = 0;       // permission bits for the new file
  std::string temporary;  // beside the destination while it is written
};

// Works out where each output goes and refuses, before anything is
// written, outputs that cannot be written, that name each other or that
// name one of the inputs.
int prepareOutputs(std::vector<Output>& outputs, const std::vector<Input>& inputs);

// Writes every output: regular ones to a temporary file beside their
// destination, then the others in place, then renames the temporary files
// over their destinations. On failure no destination has been replaced and
// no temporary file is left.
int writeOutputs(std::vector<Output>& outputs);

// The bytes of TILES and MAP as their suffixes ask: raw, or compressed for
// ".psgcompr" and ".stmcompr".
bool isCompressedMap(const std::string& path);
std::vector<uint8_t> tilesFileBytes(const std::string& path,
                                    const std::vector<uint8_t>& tiles);
std::vector<uint8_t> mapFileBytes(const std::string& path,
                                  const std::vector<uint16_t>& entries,
                                  size_t width);
