// Output kind: the last '.' of the output path decides. Exactly ".pal" at
// the end gives a palette file; anything else gives a pattern file.
#include <cstring>

#include "tilecut.hpp"

int32_t checkSuffix() {
  makeType = 0;
  const char* dot = std::strrchr(ptnPath, '.');
  if (dot != nullptr && std::strcmp(dot, ".pal") == 0) makeType = 1;
  return 0;
}
