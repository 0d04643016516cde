// Gathering a picture's colours band by band. A pixel's colour is looked up
// only when it differs from the pixel before it, and an indexed picture's
// colours once an index, so the work per pixel is a compare or a table read.
#include "cell_colours.hpp"

#include <cstring>
#include <new>

namespace smsimage {
namespace {

uint32_t packed(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

CellColourGatherer::CellColourGatherer(Console console, const PictureInfo& info) {
  out_.console = console;
  out_.width = info.width;
  out_.height = info.height;
  out_.indexed = info.indexed;
  out_.table = info.table;
  out_.valuesAreNumbers = !info.indexed;
  const size_t pixels = size_t(info.width) * size_t(info.height);
  out_.values.resize(pixels);
  out_.cellSets.resize(pixels / 64);
  numberOfColour_.assign(size_t(1) << (3 * channelBits(console)), noNumber);
}

void CellColourGatherer::noteMoved(const Rgba& c, int32_t x, int32_t y) {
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

uint16_t CellColourGatherer::numberOf(const Rgba& c, int32_t x, int32_t y) {
  if (c.a < opaqueAlpha) {
    if (out_.transparent < 0) {
      out_.transparent = int(out_.colours.size());
      out_.colours.push_back(PictureColour{0, true, x, y});
    }
    return uint16_t(out_.transparent);
  }
  if (!isConsoleColour(out_.console, c.r, c.g, c.b)) noteMoved(c, x, y);
  const ConsoleColour colour = consoleColour(out_.console, c.r, c.g, c.b);
  uint16_t& number = numberOfColour_[colour];
  if (number == noNumber) {
    number = uint16_t(out_.colours.size());
    out_.colours.push_back(PictureColour{colour, false, x, y});
  }
  return number;
}

uint16_t CellColourGatherer::indexNumber(uint8_t index, int32_t x, int32_t y) {
  uint16_t& number = out_.numberOfIndex[index];
  if (number == noNumber) {
    number = numberOf(out_.table[index], x, y);
    if (index > out_.largestIndex) out_.largestIndex = index;
  }
  return number;
}

void CellColourGatherer::addIndexed(const Band& band) {
  const size_t width = size_t(out_.width);
  uint64_t* sets = out_.cellSets.data() + size_t(band.top / 8) * (width / 8);
  for (int32_t r = 0; r < band.rows; ++r) {
    const uint8_t* in = band.row(r);
    std::memcpy(out_.values.data() + size_t(band.top + r) * width, in, width);
    for (size_t cell = 0; cell < width / 8; ++cell) {
      uint64_t set = 0;
      for (size_t x = 8 * cell; x < 8 * cell + 8; ++x) {
        const uint16_t number = out_.numberOfIndex[in[x]];
        set |= colourBit(number != noNumber ? number : indexNumber(in[x], int32_t(x), band.top + r));
      }
      sets[cell] |= set;
    }
  }
}

void CellColourGatherer::addTrueColour(const Band& band) {
  const size_t width = size_t(out_.width);
  uint64_t* sets = out_.cellSets.data() + size_t(band.top / 8) * (width / 8);
  for (int32_t r = 0; r < band.rows; ++r) {
    const uint8_t* in = band.row(r);
    uint8_t* values = out_.values.data() + size_t(band.top + r) * width;
    // The pixel before, its number as stored and its bit.
    uint32_t last = ~packed(in);
    uint8_t value = 0;
    uint64_t bit = 0;
    for (size_t cell = 0; cell < width / 8; ++cell) {
      uint64_t set = 0;
      for (size_t x = 8 * cell; x < 8 * cell + 8; ++x) {
        const uint32_t pixel = packed(in + 4 * x);
        if (pixel != last) {
          last = pixel;
          const uint8_t* p = in + 4 * x;
          const uint16_t number = numberOf(Rgba{p[0], p[1], p[2], p[3]}, int32_t(x), band.top + r);
          value = uint8_t(number < 255 ? number : 255);
          bit = colourBit(number);
        }
        values[x] = value;
        set |= bit;
      }
      sets[cell] |= set;
    }
  }
}

void CellColourGatherer::add(const Band& band) {
  if (out_.indexed) {
    addIndexed(band);
  } else {
    addTrueColour(band);
  }
}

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

void valuesToColourNumbers(CellColours& colours) {
  if (!colours.indexed || colours.valuesAreNumbers) {
    colours.valuesAreNumbers = true;
    return;
  }
  uint8_t numbers[256];
  for (size_t index = 0; index < 256; ++index) {
    const uint16_t number = colours.numberOfIndex[index];
    numbers[index] = uint8_t(number < 255 ? number : 255);
  }
  for (uint8_t& value : colours.values) value = numbers[value];
  colours.valuesAreNumbers = true;
}

}  // namespace smsimage
