// The Master System screen as 256 x 192 colour codes (00BBGGRR), worked out
// from source art, or read back from an emulator's screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample_art.hpp"

namespace screen {

constexpr int width = 256;
constexpr int height = 192;
constexpr std::uint8_t notAColour = 0xFF;  // a pixel no Master System colour gives

// What the console shows for a picture, its colour table and a Mega Drive map
// converted for it: each visible cell shows the picture tile numbered by the
// low 8 bits of the map word, flipped as the word says, in the colours of
// colour-table entries 0-15 cut to two bits a channel.
std::vector<std::uint8_t> expected(const std::vector<std::uint8_t>& indices,
                                   const std::vector<sampleArt::Rgb>& colourTable,
                                   const std::vector<std::uint16_t>& megaDriveMap);

// A PNG screenshot mapped back to colour codes. The emulator spreads each
// 2-bit channel as 0, 85, 170, 255; any other value gives notAColour.
// Sets `problem` and returns an empty vector if the file cannot be read or
// is not 256 x 192.
std::vector<std::uint8_t> fromPng(const std::string& path, std::string& problem);

// Number of places where the two screens differ.
int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace screen
