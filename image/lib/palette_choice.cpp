// The exact search for two palettes, over the links between colours.
#include "palette_choice.hpp"

#include <algorithm>
#include <array>

namespace smsimage {
namespace {

unsigned count(uint64_t mask) { return unsigned(__builtin_popcountll(mask)); }
unsigned lowest(uint64_t mask) { return unsigned(__builtin_ctzll(mask)); }

// The colours seen so far and, for each, the colours seen in a cell with it.
struct Links {
  uint64_t colours = 0;
  std::array<uint64_t, 64> with{};

  // True when the cell's colours add a colour or a link.
  bool grows(uint64_t set) const {
    if ((set & ~colours) != 0) return true;
    for (uint64_t rest = set; rest != 0; rest &= rest - 1) {
      if ((set & ~with[lowest(rest)]) != 0) return true;
    }
    return false;
  }
  void add(uint64_t set) {
    colours |= set;
    for (uint64_t rest = set; rest != 0; rest &= rest - 1) with[lowest(rest)] |= set;
  }
};

struct Pair {
  bool found = false;
  uint64_t first = 0, second = 0;  // colours, as Links numbers them
};

// The search in colours renumbered 0 to n - 1.
class SharedSearch {
 public:
  SharedSearch(const Links& links, unsigned capacity) : capacity_(capacity) {
    for (uint64_t rest = links.colours; rest != 0; rest &= rest - 1) colour_[n_++] = lowest(rest);
    for (unsigned i = 0; i < n_; ++i) {
      for (unsigned j = 0; j < n_; ++j) {
        if ((links.with[colour_[i]] >> colour_[j] & 1) != 0) with_[i] |= uint64_t{1} << j;
      }
    }
  }

  Pair run() {
    all_ = n_ == 64 ? ~uint64_t{0} : (uint64_t{1} << n_) - 1;
    if (n_ <= capacity_) return Pair{true, original(all_), 0};
    if (n_ > 2 * capacity_) return Pair{};
    most_ = 2 * capacity_ - n_;
    // The most linked colours first: deciding them prunes soonest.
    for (unsigned i = 0; i < n_; ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.begin() + n_,
                     [&](unsigned a, unsigned b) { return count(with_[a]) > count(with_[b]); });
    return decide(0, 0, 0);
  }

 private:
  // Colours order_[0 .. i-1] decided: `shared` in both palettes, `alone`
  // in one only. Tries `alone` first, so that few colours end up shared.
  Pair decide(unsigned i, uint64_t shared, uint64_t alone) {
    if (!possible(shared, alone)) return Pair{};
    if (i == n_) return tryShared(all_, shared, count(shared));
    const uint64_t v = uint64_t{1} << order_[i];
    Pair pair = decide(i + 1, shared, alone | v);
    if (!pair.found && count(shared) < most_) pair = decide(i + 1, shared | v, alone);
    return pair;
  }

  // Whether a choice may still follow. A colour in one palette only has
  // every colour seen with it beside it in that palette, in the group of
  // colours linked to it outside the shared set or in that set: so each
  // group of the colours decided to be alone, with every colour seen with
  // any of them and the shared colours, must fit one palette.
  bool possible(uint64_t shared, uint64_t alone) const {
    for (uint64_t rest = alone; rest != 0;) {
      uint64_t group = rest & -rest, frontier = group, seen = 0;
      while (frontier != 0) {
        const uint64_t links = with_[lowest(frontier)];
        seen |= links;
        const uint64_t more = links & alone & ~group;
        frontier = (frontier & (frontier - 1)) | more;
        group |= more;
      }
      if (count(seen | shared) > capacity_) return false;
      rest &= ~group;
    }
    return true;
  }

  // The groups outside `shared`, or false when one is too large.
  bool groups(uint64_t rest, unsigned room, unsigned& found) {
    found = 0;
    while (rest != 0) {
      uint64_t group = rest & -rest, frontier = group;
      while (frontier != 0) {
        const uint64_t more = with_[lowest(frontier)] & rest & ~group;
        frontier = (frontier & (frontier - 1)) | more;
        group |= more;
      }
      if (count(group) > room) return false;
      rest &= ~group;
      group_[found++] = group;
    }
    return true;
  }

  Pair tryShared(uint64_t all, uint64_t shared, unsigned d) {
    const unsigned room = capacity_ - d;
    unsigned groupCount = 0;
    if (!groups(all & ~shared, room, groupCount)) return Pair{};
    // reach[i]: the sums of sizes that groups i and after can make.
    std::array<uint64_t, 65> reach;
    reach[groupCount] = 1;
    for (unsigned i = groupCount; i-- > 0;) reach[i] = reach[i + 1] | reach[i + 1] << count(group_[i]);
    const unsigned total = n_ - d;
    const uint64_t window = ((uint64_t{2} << room) - 1) & ~((uint64_t{1} << (total - room)) - 1);
    if ((reach[0] & window) == 0) return Pair{};
    // Each group, the first (holding the first colour) first, goes to the
    // first palette unless that leaves no way to finish.
    uint64_t first = shared, second = shared;
    unsigned sum = 0;
    for (unsigned i = 0; i < groupCount; ++i) {
      const unsigned size = count(group_[i]);
      if (((reach[i + 1] << (sum + size)) & window) != 0) {
        first |= group_[i];
        sum += size;
      } else {
        second |= group_[i];
      }
    }
    return Pair{true, original(first), original(second)};
  }

  uint64_t original(uint64_t mask) const {
    uint64_t out = 0;
    for (; mask != 0; mask &= mask - 1) out |= uint64_t{1} << colour_[lowest(mask)];
    return out;
  }

  unsigned capacity_;
  unsigned n_ = 0;
  unsigned most_ = 0;  // colours the two palettes have room to share
  uint64_t all_ = 0;
  std::array<unsigned, 64> order_{};
  std::array<unsigned, 64> colour_{};
  std::array<uint64_t, 64> with_{};
  std::array<uint64_t, 64> group_{};
};

Pair searchLinks(const Links& links, unsigned capacity) {
  return SharedSearch(links, capacity).run();
}

// The links made by the first `count` cells that grew them.
Links linksOf(const std::vector<uint64_t>& growing, size_t count) {
  Links links;
  for (size_t n = 0; n < count; ++n) links.add(growing[n]);
  return links;
}

}  // namespace

PaletteSplit splitPalettes(const std::vector<uint64_t>& cells, uint64_t free, unsigned entries) {
  const unsigned taken = count(free);
  const unsigned capacity = entries > taken ? entries - taken : 0;
  Links links;
  std::vector<uint64_t> growing;  // the sets of the cells that grew the links
  std::vector<size_t> at;         // and their places
  for (size_t n = 0; n < cells.size(); ++n) {
    const uint64_t set = cells[n] & ~free;
    if (!links.grows(set)) continue;
    links.add(set);
    growing.push_back(set);
    at.push_back(n);
    // More colours than both palettes hold: no later cell can mend that.
    if (count(links.colours) > 2 * capacity) break;
  }
  PaletteSplit split;
  const Pair pair = searchLinks(links, capacity);
  if (pair.found) {
    split.found = true;
    split.background = pair.first | free;
    split.sprite = pair.second == 0 ? 0 : pair.second | free;
    return split;
  }
  // The cells up to at[high] have no choice; those before at[low] have one.
  size_t low = 0, high = growing.size() - 1;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (searchLinks(linksOf(growing, middle + 1), capacity).found) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  split.failingCell = at[high];
  return split;
}

std::vector<uint8_t> palettesOfCells(const std::vector<uint64_t>& cells,
                                     const PaletteSplit& split) {
  std::vector<uint8_t> palettes(cells.size());
  for (size_t n = 0; n < cells.size(); ++n) {
    palettes[n] = (cells[n] & ~split.background) == 0 ? 0 : 1;
  }
  return palettes;
}

}  // namespace smsimage
