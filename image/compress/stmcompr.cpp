// Name tables to the STM format: the shortest parse, written out as commands.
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

uint8_t setterByte(const stm::Step& s) {
  const unsigned oneRun = s.setter == stm::Setter::OneRun ? 0x04 : 0x00;
  return static_cast<uint8_t>(s.high << 3 | oneRun | 0x02);
}

void writeStep(const stm::Step& s, const std::vector<uint16_t>& entries,
               std::vector<uint8_t>& out) {
  if (s.setter != stm::Setter::None) out.push_back(setterByte(s));
  const uint8_t low = static_cast<uint8_t>(entries[s.first] & 0xFF);
  switch (s.run) {
    case stm::Run::Copy:
      out.push_back(static_cast<uint8_t>((s.length - 2) << 2 | 0x01));
      out.push_back(low);
      break;
    case stm::Run::Successive:
      out.push_back(static_cast<uint8_t>((s.length - 2) << 2 | 0x03));
      out.push_back(low);
      break;
    case stm::Run::Literal:
      out.push_back(static_cast<uint8_t>(s.length << 2));
      for (size_t k = 0; k < s.length; ++k)
        out.push_back(static_cast<uint8_t>(entries[s.first + k] & 0xFF));
      break;
  }
}

}  // namespace

std::vector<uint8_t> stmCompress(const std::vector<uint16_t>& entries, size_t width) {
  checkArguments(entries, width);
  const std::vector<stm::Step> steps = stm::shortestParse(entries);
  std::vector<uint8_t> out;
  out.reserve(2 + 3 * steps.size() + entries.size());
  out.push_back(static_cast<uint8_t>(width & 0xFF));  // 256 is written as 0
  for (const stm::Step& s : steps) writeStep(s, entries, out);
  out.push_back(0x00);
  return out;
}
