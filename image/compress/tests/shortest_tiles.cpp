/*
 * Prices streams by trial: each control byte is joined to the raw bytes it would read, an end byte
 * is added so the decoder accepts the stream, and the decoder says whether the data comes out.
 * STC0 groups are priced alone and summed. STC4 groups can build on the one before, so costs are
 * carried forward from each position and buffer state to the position the decoded bytes reach.
 */
#include "shortest_tiles.hpp"

#include <limits>
#include <map>

#include "stc0_decoder.hpp"
#include "stc4_decoder.hpp"

namespace testfmt {
namespace {

using Bytes = std::vector<uint8_t>;

// The stream bytes after STC0 control byte c for the 4 data bytes `group`:
// one for each 01 code.
Bytes stc0RawBytes(uint8_t c, const uint8_t* group) {
  Bytes raw;
  // Codes run from the top bits down: 0x51 is 01 01 00 01, so bytes 0, 1 and 3 are taken.
  for (int k = 0; k < 4; ++k)
    if (((c >> (6 - 2 * k)) & 3) == 1) raw.push_back(group[k]);
  return raw;
}

// The same for STC4: as STC0 from 0x40 up, one for each R bit for a diff
// (0x20-0x3F), none for a repeat.
Bytes stc4RawBytes(uint8_t c, const uint8_t* group) {
  if (c >= 0x40) return stc0RawBytes(c, group);
  Bytes raw;
  for (int k = 0; k < 4; ++k)
    if (c >= 0x20 && (c & (0x08 >> k))) raw.push_back(group[k]);
  return raw;
}

// Refusing an empty write keeps every step moving forward, and the length check turns down a
// repeat that runs past the end of the data.
bool sameBytes(const Bytes& got, const Bytes& data, size_t at) {
  if (got.empty() || at + got.size() > data.size()) return false;
  for (size_t k = 0; k < got.size(); ++k)
    if (got[k] != data[at + k]) return false;
  return true;
}

}  // namespace

size_t shortestStc0(const Bytes& data) {
  size_t total = 1;  // the end byte
  for (size_t at = 0; at + 4 <= data.size(); at += 4) {
    size_t best = std::numeric_limits<size_t>::max();
    for (unsigned c = 0; c < 256; ++c) {
      Bytes stream{uint8_t(c)};
      const Bytes raw = stc0RawBytes(uint8_t(c), &data[at]);
      stream.insert(stream.end(), raw.begin(), raw.end());
      stream.push_back(0x00);
      try {
        if (smsdecode::decodeStc0(stream) == Bytes(data.begin() + at, data.begin() + at + 4))
          best = std::min(best, stream.size() - 1);
      } catch (const smsdecode::LoadError&) {
      }
    }
    total += best;
  }
  return total;
}

size_t shortestStc4(const Bytes& data) {
  using State = std::optional<smsdecode::Stc4Buffer>;
  const size_t groups = data.size() / 4;
  std::vector<std::map<State, size_t>> cost(groups + 1);
  // An unset buffer makes the decoder refuse a first group that reads it.
  cost[0][std::nullopt] = 0;
  // Steps lead only to later positions, so the costs at i are final when the loop reaches it.
  for (size_t i = 0; i < groups; ++i)
    for (const auto& [state, here] : cost[i])
      for (unsigned c = 1; c < 256; ++c) {
        Bytes stream{uint8_t(c)};
        const Bytes raw = stc4RawBytes(uint8_t(c), &data[4 * i]);
        stream.insert(stream.end(), raw.begin(), raw.end());
        stream.push_back(0x00);
        try {
          const smsdecode::Stc4Load load = smsdecode::decodeStc4(stream, state);
          if (!sameBytes(load.bytes, data, 4 * i)) continue;
          const size_t next = i + load.bytes.size() / 4;
          auto [it, added] = cost[next].emplace(load.buffer, here + stream.size() - 1);
          if (!added && it->second > here + stream.size() - 1) it->second = here + stream.size() - 1;
        } catch (const smsdecode::LoadError&) {
        }
      }
  size_t best = std::numeric_limits<size_t>::max();
  for (const auto& [state, c] : cost[groups]) best = std::min(best, c);
  return best + 1;  // the end byte
}

}  // namespace testfmt
