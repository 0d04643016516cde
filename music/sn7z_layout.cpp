// Laying out the compressed stream.
//
// A reference's form depends on its distance, which depends on the forms
// of everything between it and its source: the forms start at the smallest
// their wait counts allow and grow until every distance fits, which ends
// since they only grow.
//
// The loop's entry: when the loop point lies inside what a reference
// covers, the player must come back to it with the references that were
// pending there. The entry is a row of references, one for each of them,
// innermost first, each playing the rest of its level: where the player
// was in that level, for the waits left there. It is put right after the
// top-level reference that covers the loop point, behind a skip, so that
// on the first pass the player jumps over it and at the end of the row the
// player goes on after that reference as it did the first time.
#include "sn7z_layout.hpp"

#include <algorithm>

#include "sn7z.hpp"

namespace sn7z {
namespace {

constexpr std::size_t no_item = static_cast<std::size_t>(-1);
constexpr std::uint32_t open_end = 0xFFFFFFFF;

// The item holding code x.
std::size_t find_item(const std::vector<item>& items, std::uint32_t x) {
  auto after = std::upper_bound(items.begin(), items.end(), x,
                                [](std::uint32_t v, const item& it) { return v < it.start; });
  return static_cast<std::size_t>(after - items.begin()) - 1;
}

std::uint32_t waits_between(const unsigned char* codes, std::uint32_t from, std::uint32_t to) {
  return static_cast<std::uint32_t>(std::count_if(codes + from, codes + to, is_wait));
}

// A reference of the entry: to the code at `target`, for `waits` waits.
struct entry_ref {
  std::uint32_t target;
  std::uint32_t waits;
};

struct loop_entry {
  std::size_t after = no_item;  // the top-level reference it follows
  std::vector<entry_ref> refs;
};

// Down through the references that cover the loop point, as the player
// goes: a reference that ends before the level it is in does is pending
// (its level goes on after it), one that runs to the level's end is not.
loop_entry entry_for(const unsigned char* codes, const std::vector<item>& items, std::uint32_t loop) {
  loop_entry entry;
  std::size_t top = find_item(items, loop);
  if (!items[top].is_reference() || items[top].start == loop) return entry;
  entry.after = top;
  std::vector<entry_ref> pending;
  std::uint32_t p = loop, level_end = open_end;
  for (bool nested = false;; nested = true) {
    const item& it = items[find_item(items, p)];
    if (!it.is_reference() || it.start == p) break;
    std::uint32_t end = it.start + it.length;
    if (nested && end < level_end) pending.push_back({end, waits_between(codes, end, level_end)});
    level_end = it.source + (std::min(end, level_end) - it.start);
    p = it.source + (p - it.start);
  }
  entry.refs.push_back({p, waits_between(codes, p, level_end)});
  entry.refs.insert(entry.refs.end(), pending.rbegin(), pending.rend());
  return entry;
}

unsigned smallest_size(std::uint32_t waits) {
  return waits <= 2 ? 2 : waits <= far_most_waits ? 3 : 4;
}

class stream_layout {
 public:
  stream_layout(const unsigned char* codes, const std::vector<item>& items, std::uint32_t loop)
      : codes_(codes), items_(items), loop_(loop), sizes_(items.size(), 0), places_(items.size(), 0) {
    if (loop != no_loop) entry_ = entry_for(codes, items, loop);
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].is_reference()) sizes_[k] = smallest_size(items[k].waits);
    for (const entry_ref& r : entry_.refs) entry_sizes_.push_back(smallest_size(r.waits));
  }

  laid_out run() {
    laid_out out;
    while (grow(out.entry_fits)) {
    }
    place();
    std::uint32_t loop_word = loop_ == no_loop ? 0 : entry_.after != no_item ? entry_at_ + 2 : place_of(loop_);
    out.loop_fits = loop_word <= 0xFFFF;
    if (out.entry_fits && out.loop_fits) emit(out.bytes, loop_word);
    return out;
  }

 private:
  void place() {
    std::uint32_t at = header_size;
    for (std::size_t k = 0; k < items_.size(); ++k) {
      places_[k] = at;
      at += items_[k].is_reference() ? sizes_[k] : items_[k].length;
      if (k == entry_.after) {
        entry_at_ = at;
        at += 2;
        for (unsigned s : entry_sizes_) at += s;
      }
    }
    end_at_ = at;
  }

  // Where the stream holds code x, an item's start or a code of a run.
  std::uint32_t place_of(std::uint32_t x) const {
    std::size_t k = find_item(items_, x);
    return places_[k] + (items_[k].is_reference() ? 0 : x - items_[k].start);
  }

  // One round: every form that its distance outgrew is made bigger.
  // Returns whether one was; `fits` turns false when one cannot be.
  bool grow(bool& fits) {
    place();
    bool grown = false;
    auto check = [&](unsigned& size, std::uint32_t waits, std::uint32_t at, std::uint32_t target) {
      unsigned needed = reference_size(waits, at - place_of(target));
      if (needed == 0) fits = false;
      if (needed > size) {
        size = needed;
        grown = true;
      }
    };
    for (std::size_t k = 0; k < items_.size(); ++k)
      if (items_[k].is_reference()) check(sizes_[k], items_[k].waits, places_[k], items_[k].source);
    std::uint32_t at = entry_at_ + 2;
    for (std::size_t i = 0; i < entry_.refs.size(); ++i) {
      check(entry_sizes_[i], entry_.refs[i].waits, at, entry_.refs[i].target);
      at += entry_sizes_[i];
    }
    return grown && fits;
  }

  void emit_reference(std::vector<unsigned char>& out, unsigned size, std::uint32_t waits,
                      std::uint32_t at, std::uint32_t target) const {
    std::uint32_t distance = at + size - place_of(target);
    auto lo = static_cast<unsigned char>(distance & 0xFF), hi = static_cast<unsigned char>(distance >> 8);
    if (size == 2) {
      out.push_back(static_cast<unsigned char>((waits == 1 ? near_one : near_two) + hi));
      out.push_back(lo);
    } else if (size == 3) {
      out.insert(out.end(), {static_cast<unsigned char>(far_base + waits), lo, hi});
    } else {
      out.insert(out.end(), {counted, static_cast<unsigned char>(waits), lo, hi});
    }
  }

  void emit(std::vector<unsigned char>& out, std::uint32_t loop_word) const {
    out.reserve(end_at_ + 1);
    out.insert(out.end(), {mark[0], mark[1], static_cast<unsigned char>(loop_word & 0xFF),
                           static_cast<unsigned char>(loop_word >> 8)});
    for (std::size_t k = 0; k < items_.size(); ++k) {
      const item& it = items_[k];
      if (it.is_reference())
        emit_reference(out, sizes_[k], it.waits, places_[k], it.source);
      else
        out.insert(out.end(), codes_ + it.start, codes_ + it.start + it.length);
      if (k == entry_.after) emit_entry(out);
    }
    out.push_back(end_code);
  }

  void emit_entry(std::vector<unsigned char>& out) const {
    unsigned length = 0;
    for (unsigned s : entry_sizes_) length += s;
    out.insert(out.end(), {skip, static_cast<unsigned char>(length)});
    std::uint32_t at = entry_at_ + 2;
    for (std::size_t i = 0; i < entry_.refs.size(); ++i) {
      emit_reference(out, entry_sizes_[i], entry_.refs[i].waits, at, entry_.refs[i].target);
      at += entry_sizes_[i];
    }
  }

  const unsigned char* codes_;
  const std::vector<item>& items_;
  std::uint32_t loop_;
  loop_entry entry_;
  std::vector<unsigned> sizes_, entry_sizes_;
  std::vector<std::uint32_t> places_;
  std::uint32_t entry_at_ = 0, end_at_ = 0;
};

}  // namespace

laid_out lay_out(const unsigned char* codes, const std::vector<item>& items, std::uint32_t loop) {
  return stream_layout(codes, items, loop).run();
}

}  // namespace sn7z
