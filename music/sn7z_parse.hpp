// The encoder's parse of the plain codes into literal runs and references:
// a shortest path over the codes, where a reference may only copy codes
// that begin at an item of the same path (the stream the player reads has
// nothing else to point at) and must keep the player's nesting within
// sn7z::most_pending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sn7z {

constexpr std::uint32_t no_source = 0xFFFFFFFF;

// A stretch of the plain codes: copied as they are (source no_source), or
// by a reference to the codes from source on, which plays length codes and
// waits of them.
struct item {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t source = no_source;
  std::uint32_t waits = 0;
  bool is_reference() const { return source != no_source; }
};

// Codes [from, to) that no reference may cover (frames that would cost the
// player too much with one); from == to: no reference may run across that
// place (it must start or end there, or lie wholly on one side).
struct plain_range {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// Where references may not go, each list sorted, its ranges apart:
// `covers`, codes no reference may cover; `ends`, frames (codes from the
// first to the wait that ends it) where no reference may start or end.
struct restrictions {
  std::vector<plain_range> covers;
  std::vector<plain_range> ends;
};

// The items, in order, covering codes[0, count), the path of least bytes
// plus the player's time the references take, T-states weighed at `weight`
// / 65536 of a byte each (0: bytes alone). Throws std::bad_alloc when
// memory runs out.
std::vector<item> parse(const unsigned char* codes, std::size_t count, const restrictions& limits,
                        std::uint32_t weight);

// Bytes of the smallest reference form that holds `waits` waits and
// reaches back to a source `gap` bytes before the reference's first byte
// (the distance it stores counts from its last byte, so it is gap plus its
// own size); 0 when no form does.
unsigned reference_size(std::uint32_t waits, std::uint32_t gap);

}  // namespace sn7z
