// A plain reading of a picture file the shared picture reader took, apart
// from the reader's own code: a bitmap's fields and pixels picked out of the
// whole file where the format puts them, a PNG decoded by libpng in one
// piece with the transformations the reader is said to ask for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cell_colours.hpp"
#include "picture.hpp"

namespace picturecheck {

// A picture as the reader gave it: indices, or red, green, blue, alpha.
struct Plain {
  int32_t width = 0;
  int32_t height = 0;
  bool indexed = false;
  std::vector<smsimage::Rgba> table;
  std::vector<uint8_t> pixels;  // top row first; empty when not kept
};

// What differs between `read` and the plain reading of the file, or "".
std::string pixelsFault(const std::string& file, const Plain& read);

// For a refusal of an index past the table: what is wrong with the pixel
// and the index it names (not the first such pixel, or no such index), or "".
std::string indexFault(const std::string& file, const smsimage::PictureFault& fault);

// Whether each pixel's colour number in `colours` stands for its nearest
// console colour (or transparency), by the plain reading of the file.
std::string coloursFault(const std::string& path, const smsimage::CellColours& colours);

}  // namespace picturecheck
