// tilecut: one 256-colour indexed image in, Master System tile patterns or
// colour bytes out. Each stage returns 0 on success or 1 after writing its
// own message to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image.hpp"
#include "outputs.hpp"

// Band heights in pixel rows, top band first, from the `count` height
// arguments at `args`, as many as an image `rows` high needs. The last
// entry stands for itself and every band after it.
int32_t makeBandHeights(char** args, int count, int32_t rows,
                        std::vector<int32_t>& heights);

// The pattern file's bytes: width * height / 2, band by band.
std::vector<uint8_t> encodeBands(const smsimage::Image& image,
                                 const std::vector<int32_t>& heights);

// The output file: checked against the image as soon as that is open,
// written at the end of the run.
struct Output {
  explicit Output(const char* outputPath);
  const char* path;
  common::Outputs outputs;
  common::Failure prepared;  // what the check found, told when writing
};

int32_t writePalette(const smsimage::Image& image, Output& output);

// Writes count bytes of data as the output; on failure writes
// createMessage or writeMessage (with the path) to standard error.
int32_t writeOutput(Output& output, const uint8_t* data, size_t count,
                    const char* createMessage, const char* writeMessage);

// Opens the image, checks the output against it (refusing the image itself
// at once), and reads the parts asked for.
int32_t readInput(const char* imagePath, smsimage::ImageParts parts, smsimage::Image& image,
                  Output& output);
