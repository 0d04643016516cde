// Simple one-pass encoders of the STC0, STC4, 1bpp and 2bpp tile formats,
// written here from the format notes as the yardstick that the shortest
// encoders must never exceed (and, for 1bpp and 2bpp, whose sizes are fixed,
// the bytes they must write).
#pragma once

#include <cstdint>
#include <vector>

namespace testfmt {

// Per group, per byte: 0x00 -> code 10, 0xFF -> 11, the group's latest raw
// byte again -> 00, else a raw byte (01). Never the control byte repeated.
std::vector<uint8_t> greedyStc0(const std::vector<uint8_t>& data);

// A group equal to the one before: repeats (up to 31 in one byte); its
// inverse: the diff 0x30; else the group as greedyStc0 writes it.
std::vector<uint8_t> greedyStc4(const std::vector<uint8_t>& data);

// Pixel by pixel: a 1 bit where the pixel equals `high`.
std::vector<uint8_t> plain1bpp(const std::vector<uint8_t>& tiles, uint8_t high);

// Pixel by pixel: bits 0 and 1 of each pixel into the row's two bytes.
std::vector<uint8_t> plain2bpp(const std::vector<uint8_t>& tiles);

}  // namespace testfmt
