// The job state of one run: every stage reads and writes these.
#include "tilecut.hpp"

const char* bmpPath = nullptr;
const char* ptnPath = nullptr;
int32_t makeType = 0;
int32_t argRead = 0;
int32_t heightArgCount = 0;

std::vector<int32_t> ptnHeight;

int32_t bmpWidth = 0;
int32_t bmpHeight = 0;

std::vector<uint8_t> bmp;
std::vector<uint8_t> ptn;

uint8_t color[1024] = {};
uint8_t palette[256] = {};
