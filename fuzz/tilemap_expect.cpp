// The tiling worked out cell by cell with a plain map of the known tiles:
// the lowest-numbered known tile equal to the cell as drawn, else flipped
// left to right, else upside down, else both, else a new tile.
#include "tilemap_expect.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "colour_oracle.hpp"
#include "picture.hpp"

namespace tilemapcheck {

namespace {

using smsimage::Image;

constexpr uint16_t acrossBit = 1u << 9;
constexpr uint16_t upsideDownBit = 1u << 10;
constexpr uint16_t spriteBit = 1u << 11;
constexpr uint16_t priorityBit = 1u << 12;

// N as the program must read it: decimal digits and nothing else, from low
// to high; -1 for anything else.
int64_t numberOf(const std::string& text, int64_t low, int64_t high) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  int64_t n = 0;
  for (const char c : text) {
    n = 10 * n + (c - '0');
    if (n > high) return -1;
  }
  return n < low ? -1 : n;
}

std::string cellName(int32_t x, int32_t y) {
  return "cell at x " + std::to_string(x) + ", y " + std::to_string(y);
}

enum class Half { background, sprite, refused };

// Indices all 0-15, all 16-31, or a mix or any index over 31.
Half halfOf(const Image& image, int32_t x, int32_t y) {
  bool low = false, high = false;
  for (int32_t row = 0; row < 8; ++row) {
    const uint8_t* pixels = smsimage::rowFromTop(image, y + row) + x;
    for (int k = 0; k < 8; ++k) {
      if (pixels[k] > 31) return Half::refused;
      (pixels[k] >= 16 ? high : low) = true;
    }
  }
  if (low && high) return Half::refused;
  return high ? Half::sprite : Half::background;
}

// One flag per cell: the mask has an index other than 0 in it, or, not
// indexed, an opaque colour other than black.
std::vector<uint8_t> maskFlags(const Picture& mask) {
  const Image& image = mask.image;
  const size_t columns = size_t(image.width / 8);
  std::vector<uint8_t> flags(columns * size_t(image.height / 8), 0);
  for (int32_t y = 0; y < (image.width > 0 ? image.height : 0); ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const size_t n = size_t(y) * size_t(image.width) + size_t(x);
      const bool set = mask.indexed ? smsimage::rowFromTop(image, y)[x] != 0
                                    : mask.rgba[4 * n + 3] >= 128 &&
                                          (mask.rgba[4 * n] | mask.rgba[4 * n + 1] | mask.rgba[4 * n + 2]) != 0;
      if (set) flags[size_t(y / 8) * columns + size_t(x / 8)] = 1;
    }
  }
  return flags;
}

// The known tiles: each pattern with the lowest number it has.
struct PatternHash {
  size_t operator()(const Pattern& tile) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(tile.data()), tile.size()));
  }
};

struct Known {
  std::unordered_map<Pattern, uint32_t, PatternHash> numbers;
  uint32_t count = 0;
  void add(const Pattern& tile) { numbers.emplace(tile, count++); }
  int64_t find(const Pattern& tile) const {
    const auto found = numbers.find(tile);
    return found == numbers.end() ? -1 : int64_t(found->second);
  }
};

struct Match {
  uint32_t number;  // counted from the first known tile
  uint16_t flips;
};

// A new tile is added to `known` and to `newTiles`.
Match matchCell(const Pattern& tile, bool flip, Known& known, std::vector<uint8_t>& newTiles) {
  const Pattern across = flippedAcross(tile);
  const Pattern candidates[4] = {tile, across, flippedUpsideDown(tile), flippedUpsideDown(across)};
  const uint16_t flips[4] = {0, acrossBit, upsideDownBit, acrossBit | upsideDownBit};
  for (int k = 0; k < (flip ? 4 : 1); ++k) {
    const int64_t n = known.find(candidates[k]);
    if (n >= 0) return {uint32_t(n), flips[k]};
  }
  newTiles.insert(newTiles.end(), tile.begin(), tile.end());
  known.add(tile);
  return {known.count - 1, 0};
}

// The cells' entries, or the refusal of the first bad cell.
void tileCells(const Settings& s, const Image& image, const std::vector<uint8_t>& tileset,
               Expected& e) {
  Known known;
  for (size_t j = 0; j < tileset.size() / 32; ++j) known.add(tileAt(tileset, j));
  bool sprite = false;
  for (int32_t y = 0; y < (image.width > 0 ? image.height : 0); y += 8) {
    for (int32_t x = 0; x < image.width; x += 8) {
      const Half half = halfOf(image, x, y);
      if (half == Half::refused) {
        e.refusal = "the " + cellName(x, y) + " mixes the palette halves or holds an index over 31";
        return;
      }
      const Match m = matchCell(patternAt(image, x, y), s.flip, known, e.newTiles);
      const size_t cell = e.entries.size();
      const bool priority = s.priority || (!e.priorityCells.empty() && e.priorityCells[cell]);
      sprite = sprite || half == Half::sprite;
      // Past 511 the run is refused below, whatever the entries hold.
      e.entries.push_back(uint16_t(uint16_t(m.number + uint32_t(e.base)) | m.flips |
                                   (half == Half::sprite ? spriteBit : 0) |
                                   (priority ? priorityBit : 0)));
    }
  }
  if (known.count > 0 && int64_t(e.base) + known.count > e.maxTiles) {
    e.refusal = "too many tiles: base " + std::to_string(e.base) + " + " +
                std::to_string(known.count) + " over " + std::to_string(e.maxTiles);
    return;
  }
  if (!s.palette) return;
  // The top two bits of each channel, as tilemap has always written an
  // indexed picture's table; on the Game Gear the nearest colours, words.
  for (size_t n = 0; n < (sprite ? 32u : 16u); ++n) {
    const uint8_t* c = image.colorTable.data() + 4 * n;  // blue, green, red
    if (!s.gameGear) {
      e.palette.push_back(uint8_t((c[2] >> 6) | (c[1] >> 6) << 2 | (c[0] >> 6) << 4));
      continue;
    }
    const unsigned word = colouroracle::nearestColour(c[2], c[1], c[0], true);
    e.palette.push_back(uint8_t(word & 0xFF));
    e.palette.push_back(uint8_t(word >> 8));
  }
}

// Refusals that come before the cells are looked at.
std::string inputRefusal(const Settings& s, const Inputs& in) {
  if (in.image.refused) return "the image is refused by the reader";
  const Image& image = in.image.image;
  if (s.stmMap && image.width / 8 > 256) return "a .stmcompr map over 256 cells wide";
  if (in.mask && in.mask->refused) return "the mask is refused by the reader";
  if (in.mask && (in.mask->image.width != image.width || in.mask->image.height != image.height)) {
    return "the mask's size is not the image's";
  }
  if (in.tileset.size() % 32 != 0) return "the tileset is no whole number of tiles";
  return "";
}

}  // namespace

Pattern patternAt(const Image& image, int32_t x, int32_t y) {
  Pattern tile;
  for (int32_t row = 0; row < 8; ++row) {
    const uint8_t* pixels = smsimage::rowFromTop(image, y + row) + x;
    for (int plane = 0; plane < 4; ++plane) {
      unsigned byte = 0;
      for (int k = 0; k < 8; ++k) byte |= ((pixels[k] >> plane) & 1u) << (7 - k);
      tile[size_t(4 * row + plane)] = uint8_t(byte);
    }
  }
  return tile;
}

Pattern flippedAcross(const Pattern& tile) {
  Pattern out;
  for (size_t n = 0; n < 32; ++n) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= ((tile[n] >> bit) & 1u) << (7 - bit);
    out[n] = uint8_t(byte);
  }
  return out;
}

Pattern flippedUpsideDown(const Pattern& tile) {
  Pattern out;
  for (size_t n = 0; n < 32; ++n) out[n] = tile[4 * (7 - n / 4) + n % 4];
  return out;
}

Pattern tileAt(const std::vector<uint8_t>& tiles, size_t j) {
  Pattern tile;
  std::copy(tiles.begin() + long(32 * j), tiles.begin() + long(32 * j + 32), tile.begin());
  return tile;
}

unsigned pixelOf(const Pattern& tile, int x, int y) {
  unsigned index = 0;
  for (int plane = 0; plane < 4; ++plane) {
    index |= ((tile[size_t(4 * y + plane)] >> (7 - x)) & 1u) << plane;
  }
  return index;
}

Expected expect(const Settings& s, const Inputs& in) {
  Expected e;
  const int64_t base = s.baseText ? numberOf(*s.baseText, 0, 511) : 0;
  const int64_t maxTiles = s.maxTilesText ? numberOf(*s.maxTilesText, 1, 512) : 448;
  if (base < 0 || maxTiles < 0) {
    e.refusal = "a number option that is not a decimal number in range";
    return e;
  }
  e.base = int32_t(base);
  e.maxTiles = int32_t(maxTiles);
  e.refusal = inputRefusal(s, in);
  if (!e.refusal.empty()) return e;
  if ((in.mask && in.mask->large && !in.mask->indexed) ||
      (in.image.large && (!in.image.indexed || s.byColour || s.paletteIn))) {
    e.eitherWay = e.unchecked = true;
    e.refusal = "too large to check by its colours here";
    return e;
  }
  if (in.mask) e.priorityCells = maskFlags(*in.mask);
  e.byIndex = in.image.indexed && in.image.largestIndex <= 31 && !s.byColour && !s.paletteIn;
  if (e.byIndex) {
    tileCells(s, in.image.image, in.tileset, e);
  } else {
    expectByColours(s, in, e);
  }
  return e;
}

// Every band of the picture, into the pixel forms the checks use.
Picture readPicture(FILE* file) {
  Picture p;
  smsimage::PictureReader reader;
  smsimage::PictureFault fault = reader.open(file);
  const smsimage::PictureInfo& info = reader.info();
  p.indexed = info.indexed;
  p.image.width = info.width;
  p.image.height = info.height;
  for (size_t n = 0; n < info.table.size() && n < 256; ++n) {
    p.image.colorTable[4 * n] = info.table[n].b;
    p.image.colorTable[4 * n + 1] = info.table[n].g;
    p.image.colorTable[4 * n + 2] = info.table[n].r;
  }
  const size_t width = size_t(info.width), height = size_t(info.height);
  p.large = width * height > (size_t(1) << 22);
  if (!smsimage::failed(fault)) {
    if (!p.large) p.rgba.resize(4 * width * height);
    if (p.indexed) p.image.pixels.resize(width * height);
  }
  smsimage::Band band;
  while (!smsimage::failed(fault) && !smsimage::failed(fault = reader.next(band)) && band.rows > 0) {
    for (int32_t r = 0; r < band.rows; ++r) {
      const size_t y = size_t(band.top + r);
      const uint8_t* row = band.row(r);
      for (size_t x = 0; x < width; ++x) {
        if (p.indexed) {
          p.image.pixels[(height - 1 - y) * width + x] = row[x];
          p.largestIndex = std::max<unsigned>(p.largestIndex, row[x]);
        }
        if (p.large) continue;
        uint8_t* out = &p.rgba[4 * (y * width + x)];
        const smsimage::Rgba c = p.indexed ? info.table[row[x]]
                                           : smsimage::Rgba{row[4 * x], row[4 * x + 1],
                                                            row[4 * x + 2], row[4 * x + 3]};
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
      }
    }
  }
  p.refused = smsimage::failed(fault);
  return p;
}

}  // namespace tilemapcheck
