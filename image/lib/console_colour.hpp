// The consoles' colours. The Master System shows 2 bits a channel, the
// levels 0, 85, 170, 255, in a colour byte 00BBGGRR; the Game Gear 4 bits a
// channel, the multiples of 17, in a 16-bit word 0000BBBBGGGGRRRR (stored
// little-endian in colour RAM and in a palette file). A picture's colour
// becomes the console colour nearest it channel by channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.hpp"

namespace smsimage {

enum class Console { masterSystem, gameGear };

// A console colour in its own format: a colour byte or a Game Gear word.
using ConsoleColour = uint16_t;

inline unsigned channelBits(Console console) {
  return console == Console::gameGear ? 4 : 2;
}

// The 8-bit value of a level: 85 * level, or 17 * level on the Game Gear.
inline uint8_t levelValue(Console console, unsigned level) {
  return uint8_t(level * (console == Console::gameGear ? 17 : 85));
}

// The level nearest an 8-bit value, a tie going to the higher level (no
// 8-bit value lies halfway between two levels of either console, so the
// boundaries fall between 42 and 43, 127 and 128, 212 and 213 on the Master
// System, between 8 and 9, 25 and 26, ... on the Game Gear).
inline unsigned nearestLevel(Console console, uint8_t value) {
  const unsigned step = console == Console::gameGear ? 17 : 85;
  return (2 * unsigned(value) + step) / (2 * step);
}

inline ConsoleColour consoleColour(Console console, uint8_t red, uint8_t green, uint8_t blue) {
  const unsigned bits = channelBits(console);
  return ConsoleColour(nearestLevel(console, red) | nearestLevel(console, green) << bits |
                       nearestLevel(console, blue) << (2 * bits));
}

// The 8-bit red, green and blue of a console colour (alpha 255).
inline Rgba rgbaOf(Console console, ConsoleColour colour) {
  const unsigned bits = channelBits(console), mask = (1u << bits) - 1;
  return Rgba{levelValue(console, colour & mask), levelValue(console, colour >> bits & mask),
              levelValue(console, colour >> (2 * bits) & mask), 255};
}

// A colour the console shows exactly: every channel at a level.
inline bool isConsoleColour(Console console, uint8_t red, uint8_t green, uint8_t blue) {
  const unsigned step = console == Console::gameGear ? 17 : 85;
  return red % step == 0 && green % step == 0 && blue % step == 0;
}

// How far the nearest console colour lies from a colour: the largest change
// of one channel, 0 to 42 on the Master System, 0 to 8 on the Game Gear.
unsigned roundingChange(Console console, uint8_t red, uint8_t green, uint8_t blue);

// The Master System colour byte that tilecut and tilemap have always written
// for an indexed picture's table entry: the top two bits of each channel.
inline uint8_t topBitsColourByte(const Rgba& c) {
  return uint8_t((c.b & 0xC0) >> 2 | (c.g & 0xC0) >> 4 | (c.r & 0xC0) >> 6);
}

// A palette file's bytes: a byte a colour, or two little-endian bytes a
// colour on the Game Gear.
std::vector<uint8_t> paletteFileBytes(Console console, const std::vector<ConsoleColour>& colours);

// Whether a palette file of `size` bytes holds 16 or 32 colours: a byte
// each on the Master System, two on the Game Gear.
bool paletteFileLengthOk(Console console, size_t size);

// Reads a palette file's bytes back: 16 or 32 colours. False when its
// length is not that, or when a value is not one of the console's (a Master
// System byte has bits 6 and 7 clear, a Game Gear word bits 12 to 15), the
// first such colour's number then in `bad`.
bool readPaletteFile(Console console, const std::vector<uint8_t>& bytes,
                     std::vector<ConsoleColour>& colours, size_t* bad = nullptr);

// "#55AAFF": a colour as the web writes it, for messages.
std::string colourName(uint8_t red, uint8_t green, uint8_t blue);
std::string colourName(Console console, ConsoleColour colour);

// "Master System" or "Game Gear".
const char* consoleName(Console console);

}  // namespace smsimage
