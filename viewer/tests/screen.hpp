// The Master System screen as 256 x 192 colour codes (00BBGGRR), worked out
// from source art, or read back from smsview's screenshots (of the whole
// screen or of a smaller map's part of it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner.hpp"
#include "sample_art.hpp"

namespace screen {

constexpr int width = 256;
constexpr int height = 192;
constexpr std::uint8_t notAColour = 0xFF;  // a pixel no Master System colour gives

// The colour code (00BBGGRR) of red, green and blue bytes; notAColour for
// a channel that is not 0, 85, 170 or 255.
std::uint8_t codeOfRgb(const std::uint8_t* rgb);

// The colour code of an 8-bit colour: the top two bits of each channel.
std::uint8_t codeOf(const sampleArt::Rgb& c);

// What the console shows for a picture, its colour table and a Mega Drive map
// converted for it: each visible cell shows the picture tile numbered by the
// low 8 bits of the map word, flipped as the word says, in the colours of
// colour-table entries 0-15 cut to two bits a channel.
std::vector<std::uint8_t> expected(const std::vector<std::uint8_t>& indices,
                                   const std::vector<sampleArt::Rgb>& colourTable,
                                   const std::vector<std::uint16_t>& megaDriveMap);

// What the console shows for a 256 x 192 picture in colour indices 0 to 31
// drawn with both palettes: each pixel in the colour of its own entry.
std::vector<std::uint8_t> throughColourTable(const std::vector<std::uint8_t>& indices,
                                             const std::vector<sampleArt::Rgb>& colourTable);

// The red, green and blue bytes of a PNG file's pixels, rows top first.
// Sets `problem` and returns an empty vector if the file cannot be read or
// is not `w` x `h`.
std::vector<std::uint8_t> rgbOfPng(const std::string& path, int w, int h, std::string& problem);

// A PNG screenshot mapped back to colour codes. smsview spreads each 2-bit
// channel as 0, 85, 170, 255; any other value gives notAColour. Sets
// `problem` and returns an empty vector if the file cannot be read or is
// not `w` x `h`.
std::vector<std::uint8_t> fromPng(const std::string& path, std::string& problem, int w = width,
                                  int h = height);

// A screenshot taken, and what smsview said on standard error.
struct Shot {
  std::vector<std::uint8_t> pixels;  // colour codes, or red, green, blue bytes
  std::string err;
};

// Runs `smsview --screenshot` on the three files, with `options` first, and
// reads the w x h screenshot back as colour codes (or, with `rgb`, as red,
// green and blue bytes); records a test failure and returns no pixels when
// either fails.
Shot shootSized(const runner::TempDir& dir, const std::string& patterns, const std::string& palette,
                const std::string& names, const std::vector<std::string>& options, int w, int h,
                bool rgb = false);

// The same for the whole 256 x 192 screen, as colour codes.
std::vector<std::uint8_t> shoot(const runner::TempDir& dir, const std::string& patterns,
                                const std::string& palette, const std::string& names,
                                const std::vector<std::string>& options = {});

// Number of places where the two screens differ.
int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// The same, also printed for the test log.
int differencesReported(const std::vector<std::uint8_t>& shot,
                        const std::vector<std::uint8_t>& expected);

}  // namespace screen
