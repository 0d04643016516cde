// tilecut: one 256-colour indexed image in, Master System tile patterns or
// colour bytes out. The job state below is shared by the stages of one run;
// each stage returns 0 on success or 1 after writing its own message to
// standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern const char* bmpPath;  // input image: argument 1
extern const char* ptnPath;  // output file: argument 2; ".pal" picks a palette
extern int32_t makeType;     // 0 = pattern file, 1 = palette file
extern int32_t argRead;      // next argument to consume
extern int32_t heightArgCount;

// Band heights in pixel rows, top band first. The last entry stands for
// itself and every band after it, down to the bottom of the image.
extern std::vector<int32_t> ptnHeight;

extern int32_t bmpWidth;   // pixels, a multiple of 8
extern int32_t bmpHeight;  // pixels, a multiple of 8

// One colour index per pixel, bottom row first (the bitmap file's order),
// rows running left to right. Filled by the image reader for pattern output.
extern std::vector<uint8_t> bmp;

// Encoded patterns: bmpWidth * bmpHeight / 2 bytes, made by transform, so a
// reader only sets the size and fills `bmp` or `color`.
extern std::vector<uint8_t> ptn;

// The image's colour table: 256 entries of blue, green, red, reserved.
// Entries the image does not define are 0 (black).
extern uint8_t color[1024];

extern uint8_t palette[256];  // converted Master System colour bytes

// Makes `buffer` `size` zero bytes; large buffers are asked to sit in huge
// pages, which saves most of the page faults of filling them.
void makeBuffer(std::vector<uint8_t>& buffer, size_t size);

int32_t checkSuffix();
int32_t readBmp();
int32_t readPng();
int32_t makePtnHeight(int argc, char** argv);
uint32_t getPixel(int32_t x, int32_t y);
int32_t transform();
int32_t writePtn();
int32_t writePal();

// Creates ptnPath and writes count bytes of data to it; on failure writes
// createMessage or writeMessage (with the path) to standard error.
int32_t writeOutput(const uint8_t* data, size_t count, const char* createMessage,
                    const char* writeMessage);
