// Writing the output file: the last stage of every run, and the only one
// that opens the output path, so a failure before it leaves that path as it
// was.
#include <cstdio>

#include "tilecut.hpp"

int32_t writeOutput(const char* path, const uint8_t* data, size_t count,
                    const char* createMessage, const char* writeMessage) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, createMessage, path);
    return 1;
  }
  const bool written = count == 0 || std::fwrite(data, 1, count, file) == count;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, writeMessage, path);
    return 1;
  }
  return 0;
}
