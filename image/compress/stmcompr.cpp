// Name tables to the STM format: the arguments checked, then the shortest stream.
#include "stmcompr.hpp"

#include <stdexcept>

#include "stm_parse.hpp"

namespace {

void checkArguments(const std::vector<uint16_t>& entries, size_t width) {
  if (width < 1 || width > 256) throw std::invalid_argument("map width not 1 to 256 entries");
  if (entries.size() % width != 0)
    throw std::invalid_argument("map entries not a whole number of rows");
  for (uint16_t e : entries)
    if (e > 0x1FFF) throw std::invalid_argument("map entry with bits 13-15 set");
  if (entries.size() >= (size_t{1} << 26)) throw std::invalid_argument("map of 2^26 entries or more");
}

}  // namespace

std::vector<uint8_t> stmCompress(const std::vector<uint16_t>& entries, size_t width) {
  checkArguments(entries, width);
  return stm::shortestStream(entries, static_cast<uint8_t>(width & 0xFF));  // 256 is written as 0
}
