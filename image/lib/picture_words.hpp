// The picture reader's refusals and the colour rounding's warning, worded
// for the programs whose messages are "PROGRAM: PATH: reason" (tilemap,
// spritecut), so that both say the same of the same picture.
#pragma once

#include <cstddef>
#include <string>

#include "cell_colours.hpp"
#include "picture.hpp"

namespace smsimage {

// Why a picture was refused; `program` names the reader in the reasons
// that say what it reads ("tilemap reads 1, 4, 8, 24 and 32").
std::string pictureFaultReason(const PictureFault& fault, const std::string& program);

// "3 colours moved to the nearest Master System colour, by at most 12 in a
// channel".
std::string movedColoursWarning(const CellColours& picture);

// "x 8, y 16": a pixel's or a cell's place, as the messages give it.
std::string positionOf(long long x, long long y);

// "1 colour", "2 colours".
std::string plural(size_t n, const char* word);

}  // namespace smsimage
