// Cutting the sheet: frames in reading order (rows of frames top to bottom,
// each left to right), each frame's sprites placed, their patterns made
// distinct across all frames, and each frame held to what the console can
// show: 64 sprites, offsets that fit a signed byte.
#include <algorithm>

#include "picture_words.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

constexpr size_t spritesOnScreen = 64;
constexpr size_t spritesOnLine = 8;
constexpr int64_t tileNumbers = 256;

// The end byte 0x80 is -128, so dx stops one short of it.
constexpr int32_t lowestDx = -127, highestDx = 127;
constexpr int32_t lowestDy = -128, highestDy = 127;

std::string spriteAt(size_t frame, const Place& p) {
  return "frame " + std::to_string(frame) + ", sprite at " + smsimage::positionOf(p.x, p.y);
}

Refusal checkFrame(const std::string& path, size_t frame, const std::vector<Place>& places,
                   const Options& o) {
  if (places.size() > spritesOnScreen) {
    return refusal(path, "frame " + std::to_string(frame) + " needs " +
                             std::to_string(places.size()) + " sprites, more than the 64 " +
                             "the console has");
  }
  for (const Place& p : places) {
    const int32_t dx = p.x - o.originX, dy = p.y - o.originY;
    if (dx < lowestDx || dx > highestDx) {
      return refusal(path, spriteAt(frame, p) + ": dx " + std::to_string(dx) +
                               " is outside -127 to 127");
    }
    if (dy < lowestDy || dy > highestDy) {
      return refusal(path, spriteAt(frame, p) + ": dy " + std::to_string(dy) +
                               " is outside -128 to 127");
    }
  }
  return {};
}

// The console draws 8 sprites a line. The places come in reading order and
// sprites of one row (one band) share their lines while those of different
// rows share none, so a row's sprites are the sprites on each of its lines.
void warnCrowdedLine(size_t frame, const std::vector<Place>& places, Cut& cut) {
  for (size_t start = 0; start < places.size();) {
    size_t end = start;
    while (end < places.size() && places[end].y == places[start].y) ++end;
    if (end - start > spritesOnLine) {
      cut.warnings.push_back("warning: frame " + std::to_string(frame) + ", line " +
                             std::to_string(places[start].y) + ": " +
                             std::to_string(end - start) +
                             " sprites, more than the 8 the console shows on a line");
      return;
    }
    start = end;
  }
}

struct Layout {
  int32_t width, height;  // of a frame
  int32_t across, down;   // frames
};

Refusal layoutOf(const smsimage::Image& image, const Options& o, const std::string& path,
                 Layout& layout) {
  const bool whole = o.frameWidth == 0;
  layout.width = whole ? image.width : o.frameWidth;
  layout.height = whole ? image.height : o.frameHeight;
  if (whole && o.tall && image.height % 16 != 0) {
    return refusal(path, "its height " + std::to_string(image.height) +
                             " is not a multiple of 16, as --tall needs");
  }
  if (whole) {
    layout.across = layout.down = 1;
    return {};
  }
  if (image.width % layout.width != 0 || image.height % layout.height != 0) {
    return refusal(path, "its size " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " is not a whole number of " +
                             std::to_string(layout.width) + " x " +
                             std::to_string(layout.height) + " frames");
  }
  layout.across = image.width / layout.width;
  layout.down = image.height / layout.height;
  return {};
}

// The cells of a new pattern's tiles, the top one first.
void noteMadeAt(const FrameArea& area, const Place& p, int32_t spriteHeight, Cut& cut) {
  for (int32_t dy = 0; dy < spriteHeight; dy += 8) {
    const size_t x = size_t(std::max(area.left + p.x, 0)) / 8;
    const size_t y = size_t(std::max(area.top + p.y + dy, 0)) / 8;
    cut.madeAt.push_back(y * cut.across + x);
  }
}

}  // namespace

Refusal cutSheet(const Sheet& sheet, const Options& o, Cut& cut) {
  const std::string& path = o.sheet;
  Layout layout;
  if (Refusal r = layoutOf(sheet.image, o, path, layout)) return r;
  const int32_t spriteHeight = o.tall ? 16 : 8;
  PatternSet patterns(o.tall ? 2 : 1);
  cut.across = size_t(sheet.image.width) / 8;
  cut.frameStarts.reserve(size_t(layout.across) * size_t(layout.down) + 1);
  cut.frameStarts.push_back(0);
  for (int32_t row = 0; row < layout.down; ++row) {
    for (int32_t column = 0; column < layout.across; ++column) {
      const FrameArea area{&sheet.image, column * layout.width, row * layout.height,
                           layout.width, layout.height};
      const std::vector<Place> places =
          o.pack ? packedPlaces(area, spriteHeight) : gridPlaces(area, spriteHeight);
      const size_t frame = cut.frameCount();
      if (Refusal r = checkFrame(path, frame, places, o)) return r;
      warnCrowdedLine(frame, places, cut);
      for (const Place& p : places) {
        const size_t known = patterns.count();
        cut.sprites.push_back({p.x, p.y, patterns.add(area, p.x, p.y)});
        if (patterns.count() != known) noteMadeAt(area, p, spriteHeight, cut);
      }
      cut.frameStarts.push_back(cut.sprites.size());
    }
  }
  cut.tileCount = patterns.bytes().size() / 32;
  if (o.base + int64_t(cut.tileCount) > tileNumbers) {
    return refusal(path, "too many tiles: " + std::to_string(o.base + cut.tileCount) +
                             " needed (base " + std::to_string(o.base) + " + " +
                             std::to_string(cut.tileCount) + " new), at most 256");
  }
  cut.tiles = patterns.bytes();
  return {};
}

}  // namespace spritecut
