// Console colours: the change rounding makes, palette files, names.
#include "console_colour.hpp"

#include <cstdio>

namespace smsimage {
namespace {

unsigned channelChange(Console console, uint8_t value) {
  const unsigned level = levelValue(console, nearestLevel(console, value));
  // Taking the smaller from the larger keeps the unsigned result from wrapping: on the Master
  // System 100 rounds to 85, a change of 15, and 250 to 255, a change of 5.
  return level > value ? level - value : value - level;
}

}  // namespace

unsigned roundingChange(Console console, uint8_t red, uint8_t green, uint8_t blue) {
  unsigned most = channelChange(console, red);
  for (const uint8_t value : {green, blue}) {
    const unsigned change = channelChange(console, value);
    if (change > most) most = change;
  }
  return most;
}

std::vector<uint8_t> paletteFileBytes(Console console, const std::vector<ConsoleColour>& colours) {
  std::vector<uint8_t> bytes;
  for (const ConsoleColour colour : colours) {
    bytes.push_back(uint8_t(colour & 0xFF));
    // Low byte first, so the word 0x0F80 is stored as 80 0F.
    if (console == Console::gameGear) bytes.push_back(uint8_t(colour >> 8));
  }
  return bytes;
}

bool paletteFileLengthOk(Console console, size_t size) {
  const size_t width = console == Console::gameGear ? 2 : 1;
  return size == 16 * width || size == 32 * width;
}

bool readPaletteFile(Console console, const std::vector<uint8_t>& bytes,
                     std::vector<ConsoleColour>& colours, size_t* bad) {
  const size_t width = console == Console::gameGear ? 2 : 1;
  // Checked before `colours` is cleared, so a wrong length leaves it and `bad` untouched; it also
  // keeps `bytes[at + 1]` in range below.
  if (!paletteFileLengthOk(console, bytes.size())) return false;
  colours.clear();
  for (size_t at = 0; at < bytes.size(); at += width) {
    const ConsoleColour colour =
        ConsoleColour(bytes[at] | (width == 2 ? unsigned(bytes[at + 1]) << 8 : 0u));
    // Three channels fill 6 or 12 bits; a Master System byte 0x40 leaves 1 here and is refused.
    if (colour >> (3 * channelBits(console)) != 0) {
      // Counts colours, not bytes; those before it stay in `colours`.
      if (bad != nullptr) *bad = at / width;
      return false;
    }
    colours.push_back(colour);
  }
  return true;
}

std::string colourName(uint8_t red, uint8_t green, uint8_t blue) {
  // Seven characters and the terminating null fit exactly.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
  return text;
}

std::string colourName(Console console, ConsoleColour colour) {
  // Levels widen to 8 bits first: Master System 0x39 gives "#55AAFF".
  const Rgba c = rgbaOf(console, colour);
  return colourName(c.r, c.g, c.b);
}

const char* consoleName(Console console) {
  return console == Console::gameGear ? "Game Gear" : "Master System";
}

}  // namespace smsimage
