// spritecut: a sprite sheet in; the sprites' distinct tile patterns and one
// metasprite table per frame (dx, dy, tile; ended by 0x80) out, and
// optionally the sprite palette, all or nothing.
//
// Every failure is one line on standard error, "spritecut: PATH: reason"
// (or "spritecut: reason" for the command line), and exit status 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image.hpp"
#include "input_file.hpp"

namespace spritecut {

struct Options {
  std::string sheet;
  std::string tiles;
  std::string frames;
  std::optional<std::string> palette;
  int32_t frameWidth = 0;   // 0: the whole sheet is one frame
  int32_t frameHeight = 0;
  int32_t originX = 0;      // from each frame's top-left
  int32_t originY = 0;
  int32_t base = 0;         // number of the first tile
  bool tall = false;        // 8 x 16 sprites
  bool pack = false;        // fewest sprites per band instead of the grid
};

enum class Parsed { run, answered, refused };

// Reads the command line into `options`. --help and --version are answered
// here (answered: exit status in `status`); a refused command line has had
// its message.
Parsed parseCommandLine(int argc, char** argv, Options& options, int& status);

// What the program refuses, worded: the path it is about ("" for none) and
// the reason. Functions below main return one; main prints it.
struct Refusal {
  std::string path;
  std::string reason;
  explicit operator bool() const { return !reason.empty(); }
};

inline Refusal refusal(const std::string& path, const std::string& reason) {
  return Refusal{path, reason};
}

// The sheet as sprites see it: one sprite-palette entry per pixel, 0 where
// the pixel is transparent, and the 16 colours of that palette as Master
// System colour bytes (entry 0, transparent, included).
struct Sheet {
  smsimage::Image image;  // pixels: entries 0 to 15, bottom row first
  std::array<uint8_t, 16> palette{};
  std::string warning;    // colours moved to the console's, or ""
};

// Reads the sheet from the opened input (see sheet.cpp for which pixels
// are transparent and how the palette is found).
Refusal readSheet(common::Input& input, Sheet& sheet);

// One hardware sprite of a frame: its top-left from the frame's top-left
// and the number of its pattern among the distinct ones (0, 1, ...).
struct Sprite {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t pattern = 0;
};

// A frame's pixels: the sheet's rows from `top`, `left`, `width` x `height`.
struct FrameArea {
  const smsimage::Image* image = nullptr;
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// Where the sprites of one frame go, in reading order of their positions:
// on the frame's grid of 8 x `height` cells, or packed band by band.
struct Place {
  int32_t x, y;
};
std::vector<Place> gridPlaces(const FrameArea& frame, int32_t spriteHeight);
std::vector<Place> packedPlaces(const FrameArea& frame, int32_t spriteHeight);

// The distinct sprite patterns (32 bytes a tile, 1 or 2 tiles a sprite),
// numbered in the order first met.
class PatternSet {
 public:
  explicit PatternSet(size_t tilesPerSprite);
  // The number of the sprite's pattern at `x`, `y` of the frame (pixels
  // outside the frame are transparent), a new number when it is new.
  uint32_t add(const FrameArea& frame, int32_t x, int32_t y);
  size_t count() const { return count_; }
  // Every pattern in number order: the TILES file's raw bytes.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  uint32_t insert(const uint8_t* pattern, uint64_t hash);
  void grow();
  size_t size_;   // bytes of one pattern
  size_t count_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<uint32_t> slots_;  // pattern number + 1, 0 when empty
};

// Every frame cut: its sprites, and the warnings the run gives on success.
struct Cut {
  std::vector<Sprite> sprites;         // every frame's, frame after frame
  std::vector<size_t> frameStarts;     // frame n's are [starts[n], starts[n + 1])
  size_t frameCount() const { return frameStarts.empty() ? 0 : frameStarts.size() - 1; }
  std::vector<uint8_t> tiles;   // raw TILES bytes
  size_t tileCount = 0;         // 8 x 8 tiles in `tiles`
  // For each tile, the sheet's 8 x 8 cell (in reading order, `across` a
  // row) where it was first cut: a format's refusal names it.
  std::vector<size_t> madeAt;
  size_t across = 0;
  std::vector<std::string> warnings;
};

// Cuts the sheet into frames and sprites and checks each frame against
// the console's limits, then the tile count.
Refusal cutSheet(const Sheet& sheet, const Options& options, Cut& cut);

// The FRAMES file: a binary one (16-bit offsets, then the tables) or, for a
// path ending in ".c", C source and its header.
bool isSourceFile(const std::string& path);
std::string headerPath(const std::string& framesPath);
std::string identifierOf(const std::string& framesPath);

// One frame's metasprite table: dx, dy, tile per sprite, then 0x80.
void appendTable(const Cut& cut, size_t frame, const Options& options, std::vector<uint8_t>& out);

Refusal binaryFrames(const Cut& cut, const Options& options, std::vector<uint8_t>& bytes);
std::vector<uint8_t> sourceFrames(const Cut& cut, const Options& options);
std::vector<uint8_t> headerFrames(const Cut& cut, const Options& options);

// The bytes of TILES as its ending asks: raw, or compressed.
// The TILES file in the format its ending picks, as tilemap writes it
// (file_formats.hpp); a refusal when the format cannot hold the tiles.
Refusal tilesFile(const std::string& path, const Cut& cut, std::vector<uint8_t>& bytes);

}  // namespace spritecut
