// Gathering a picture's colours band by band. A true-colour pixel's number
// comes from a small cache of the colours last seen (a picture has few), so
// the work per pixel is a hash, a compare and a table read; an indexed
// picture is copied, and numbered only when it is read by its colours, from
// a table of its indices.
#include "cell_colours.hpp"

#include <cstring>
#include <new>

#include "buffer.hpp"

namespace smsimage {
namespace {

// The four bytes as one number, copied because a pixel's bytes need not be aligned for a 32-bit
// read. Its value depends on the machine's byte order, which does no harm: it is only hashed and
// compared for equality.
uint32_t packed(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Numbers a picture's colours in the order first seen: a console colour
// each (transparency one of them), with the rounding facts.
class ColourNumbering {
 public:
  explicit ColourNumbering(CellColours& out);
  uint16_t numberOf(const Rgba& colour, int32_t x, int32_t y);

 private:
  void noteMoved(const Rgba& c, int32_t x, int32_t y);

  // Filled in place, so it must outlive the numbering and stay where it is.
  CellColours& out_;
  std::vector<uint16_t> numberOfColour_;  // by console colour, or noNumber
  // 2^24 bits take 2 MiB, so the table is made only when a first colour is moved.
  std::vector<uint64_t> moved_;           // a bit for each 24-bit colour moved
};

class CellColourGatherer {
 public:
  CellColourGatherer(Console console, const PictureInfo& info);
  // Takes the next band (the bands in order, top first). May throw
  // std::bad_alloc.
  void add(const Band& band);
  CellColours take() { return std::move(out_); }

 private:
  uint16_t cachedNumber(const uint8_t* pixel, int32_t x, int32_t y);
  void addIndexed(const Band& band);
  void addTrueColour(const Band& band);

  // 2^10 = 1024 slots, each holding the last pixel value that hashed to it.
  static constexpr unsigned cacheBits = 10;
  struct Cached {
    uint32_t pixel = 0;  // red, green, blue, alpha as stored
    // noNumber marks an empty slot. The pixel alone could not, since 0 is also a real pixel (black
    // with alpha 0).
    uint16_t number = noNumber;
  };
  std::array<Cached, size_t(1) << cacheBits> cache_{};
  CellColours out_;
  // Declared after out_, which it refers to: members are made in the order of their declaration.
  ColourNumbering numbering_{out_};
};

}  // namespace

ColourNumbering::ColourNumbering(CellColours& out) : out_(out) {}

// Counts each 24-bit colour once, however often the cache asks again. Key 65, for example, is bit
// 1 of word 1. Alpha is no part of the key.
void ColourNumbering::noteMoved(const Rgba& c, int32_t x, int32_t y) {
  if (moved_.empty()) moved_.resize((size_t(1) << 24) / 64);
  const uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  uint64_t& word = moved_[key / 64];
  const uint64_t bit = uint64_t{1} << (key % 64);
  if ((word & bit) != 0) return;
  word |= bit;
  if (out_.movedColours++ == 0) {
    out_.firstMovedX = x;
    out_.firstMovedY = y;
    out_.firstMovedFrom = c;
  }
  const unsigned change = roundingChange(out_.console, c.r, c.g, c.b);
  if (change > out_.largestChange) out_.largestChange = change;
}

// Colours that round to the same console colour share one number, and so do all pixels below
// opaqueAlpha, whatever their red, green and blue; those are never noted as moved. The position is
// kept only for a number's first pixel, so callers must come in reading order.
uint16_t ColourNumbering::numberOf(const Rgba& c, int32_t x, int32_t y) {
  if (c.a < opaqueAlpha) {
    if (out_.transparent < 0) {
      out_.transparent = int(out_.colours.size());
      out_.colours.push_back(PictureColour{0, true, x, y});
    }
    return uint16_t(out_.transparent);
  }
  // Noted before the lookup, because a moved colour may land on a console colour that has its
  // number already.
  if (!isConsoleColour(out_.console, c.r, c.g, c.b)) noteMoved(c, x, y);
  if (numberOfColour_.empty()) {
    numberOfColour_.assign(size_t(1) << (3 * channelBits(out_.console)), noNumber);
  }
  const ConsoleColour colour = consoleColour(out_.console, c.r, c.g, c.b);
  uint16_t& number = numberOfColour_[colour];
  if (number == noNumber) {
    number = uint16_t(out_.colours.size());
    out_.colours.push_back(PictureColour{colour, false, x, y});
  }
  return number;
}

CellColourGatherer::CellColourGatherer(Console console, const PictureInfo& info) {
  out_.console = console;
  out_.width = info.width;
  out_.height = info.height;
  out_.indexed = info.indexed;
  out_.table = info.table;
  out_.numbered = !info.indexed;
  const size_t pixels = size_t(info.width) * size_t(info.height);
  // Both sides must be multiples of 8: a 16 x 8 picture has 128 values and 128 / 64 = 2 cell sets.
  // The sets start at zero, since the rows of a cell are merged into them.
  makeBuffer(out_.values, pixels);
  if (!info.indexed) out_.cellSets.resize(pixels / 64);
}

uint16_t CellColourGatherer::cachedNumber(const uint8_t* p, int32_t x, int32_t y) {
  const uint32_t pixel = packed(p);
  // The product wraps at 32 bits and its top 10 bits choose the slot: pixel value 1 gives
  // 0x9E3779B1 >> 22 = 632. Two colours that share a slot evict each other, which costs only time,
  // as numberOf gives each the same number again.
  Cached& slot = cache_[(pixel * 0x9E3779B1u) >> (32 - cacheBits)];
  if (slot.number == noNumber || slot.pixel != pixel) {
    slot.pixel = pixel;
    slot.number = numbering_.numberOf(Rgba{p[0], p[1], p[2], p[3]}, x, y);
  }
  return slot.number;
}

void CellColourGatherer::addTrueColour(const Band& band) {
  const size_t width = size_t(out_.width);
  // The set of the band's first cell: in a picture 32 wide, the band with top 16 starts at 2 * 4 =
  // 8. The band must lie within one row of cells.
  uint64_t* sets = out_.cellSets.data() + size_t(band.top / 8) * (width / 8);
  for (int32_t r = 0; r < band.rows; ++r) {
    const uint8_t* in = band.row(r);
    uint8_t* values = out_.values.data() + size_t(band.top + r) * width;
    for (size_t cell = 0; cell < width / 8; ++cell) {
      uint64_t set = 0;
      for (size_t x = 8 * cell; x < 8 * cell + 8; ++x) {
        const uint16_t number = cachedNumber(in + 4 * x, int32_t(x), band.top + r);
        // Held at 255, since a plain cast would turn number 256 into 0.
        values[x] = uint8_t(number < 255 ? number : 255);
        set |= colourBit(number);
      }
      sets[cell] |= set;
    }
  }
}

void CellColourGatherer::addIndexed(const Band& band) {
  const size_t width = size_t(out_.width);
  if (width == 0) return;
  // Goes on from the bands before, so that the result covers the whole picture.
  uint8_t largest = uint8_t(out_.largestIndex);
  for (int32_t r = 0; r < band.rows; ++r) {
    const uint8_t* in = band.row(r);
    std::memcpy(out_.values.data() + size_t(band.top + r) * width, in, width);
    for (size_t x = 0; x < width; ++x) largest = in[x] > largest ? in[x] : largest;
  }
  out_.largestIndex = largest;
}

void CellColourGatherer::add(const Band& band) {
  if (out_.indexed) {
    addIndexed(band);
  } else {
    addTrueColour(band);
  }
}

// Stops at a fault or at a band of no rows. `colours` is assigned only after the last band, so a
// failure leaves the caller's object as it was.
PictureFault gatherCellColours(PictureReader& reader, Console console, CellColours& colours) {
  try {
    CellColourGatherer gatherer(console, reader.info());
    Band band;
    PictureFault fault;
    while (!failed(fault = reader.next(band)) && band.rows > 0) gatherer.add(band);
    if (failed(fault)) return fault;
    colours = gatherer.take();
  } catch (const std::bad_alloc&) {
    return pictureFault(PictureFaultKind::outOfMemory);
  }
  return PictureFault{};
}

// Every index in `values` must have an entry in the table. Indices with equal colours get the same
// number, and table entries that no pixel uses are neither numbered nor counted as moved.
void numberColours(CellColours& colours) {
  // A second pass would take colour numbers for indices.
  if (colours.numbered) return;
  ColourNumbering numbering(colours);
  const size_t width = size_t(colours.width), across = width / 8;
  colours.cellSets.assign(across * (size_t(colours.height) / 8), 0);
  for (size_t y = 0; y < size_t(colours.height); ++y) {
    uint8_t* values = colours.values.data() + y * width;
    uint64_t* sets = colours.cellSets.data() + (y / 8) * across;
    for (size_t x = 0; x < width; ++x) {
      uint16_t& number = colours.numberOfIndex[values[x]];
      if (number == noNumber) {
        number = numbering.numberOf(colours.table[values[x]], int32_t(x), int32_t(y));
      }
      // Overwrites the index, which is why both lookups come first.
      values[x] = uint8_t(number < 255 ? number : 255);
      sets[x / 8] |= colourBit(number);
    }
  }
  colours.numbered = true;
}

}  // namespace smsimage
