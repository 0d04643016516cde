// The encoder's parse: a shortest path over the plain codes, each step a
// literal code (1 byte) or a reference (2 to 4 bytes) ending after a wait.
//
// The path taken to a code decides which earlier codes a reference from
// there may copy: only codes that begin an item of that path (a literal, or
// a reference's first code) are somewhere the player can jump to. So the
// search keeps, for each code it has settled, the references of the best
// path to it as a chain (each reference pointing to the one before it on
// the path, with a skew-binary jump pointer, so that the reference covering
// a given code is found in a logarithmic number of steps), and the nesting
// each reference needs. Everything but the path's back pointers lives in
// rings over the latest codes: sources lie at most `window` codes back.
#include "sn7z_parse.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "sn7z.hpp"
#include "sn7z_cost.hpp"

namespace sn7z {
namespace {

constexpr std::uint32_t window = 1u << 16;       // sources at most this many codes back
constexpr std::uint32_t most_length = 1u << 15;  // codes one reference covers at most
constexpr std::uint32_t ring = 1u << 17;         // per-code facts kept for the latest codes

// The least power of two of at least n, at most `most`: a short tune's
// rings need never wrap, and are made no bigger than it.
std::uint32_t fitting(std::size_t n, std::uint32_t most) {
  std::uint32_t size = 64;
  while (size < n && size < most) size *= 2;
  return size;
}
constexpr unsigned tries_short = 24, tries_long = 6;  // earlier places looked at for each code
// A source this long, or covering this many waits, is taken without
// looking for references starting inside what it covers.
constexpr std::uint32_t long_enough = 2048;
constexpr unsigned long_enough_waits = 64;
constexpr std::uint32_t none = 0xFFFFFFFF;
// References the player reads before a frame's first wait when it meets
// one (it and those at the start of what it plays, one after another):
// a tune of many copies of a bar would otherwise make each copy a
// reference to the one before, all read in one frame.
constexpr unsigned most_reads = 2;
constexpr std::uint64_t unreached = ~std::uint64_t{0};
// A byte of output against the player's time: the cost of a step is its
// bytes times byte_cost plus its T-states times the search's weight.
constexpr std::uint64_t byte_cost = 1u << 16;
// What a level of nesting below a reference costs it: as much as 4 bytes.
// A reference that needs none can be copied whole by more of those after
// it, which the shortest path to here does not see.
constexpr std::uint64_t nesting_cost = 4 * byte_cost;
// The hash table: as big as the window for tunes of up to a million codes;
// for longer ones a quarter of that, which keeps it in the processor's
// cache for the whole run, and fewer places looked at.
constexpr unsigned hash_bits_short = 16, hash_bits_long = 14;
constexpr std::size_t long_tune = std::size_t{1} << 20;
// Bytes a far reference's distance keeps free, for the loop's entry that the
// layout may put between a reference and its source later.
constexpr std::uint32_t distance_margin = 32;

std::uint32_t four(const unsigned char* a) {
  std::uint32_t x;
  std::memcpy(&x, a, 4);
  return x;
}

std::uint32_t hash4(const unsigned char* at, unsigned bits) { return (four(at) * 0x9E3779B1u) >> (32 - bits); }

// reference_size, with room kept in the far forms' distance for the loop's
// entry.
unsigned search_size(std::uint32_t waits, std::uint32_t gap) {
  unsigned size = reference_size(waits, gap);
  return size <= 2 ? size : reference_size(waits, gap + distance_margin);
}

// Codes equal from a and b on, at most `limit`.
std::uint32_t common_length(const unsigned char* a, const unsigned char* b, std::uint32_t limit) {
  std::uint32_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<std::uint32_t>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Nesting a source needs: `pushed` from the references wholly inside it
// but its last item (each pending while it plays), `last` from its last item
// when that is a reference (which runs to the source's end, so is not).
struct nesting {
  unsigned pushed = 0;
  unsigned last = 0;
  std::uint32_t cycles = 0;  // of the references met, each as the player meets it there
  unsigned total() const { return std::max(pushed, last); }
};

class path_search {
 public:
  path_search(const unsigned char* codes, std::size_t count, const restrictions& limits, std::uint32_t weight)
      : codes_(codes),
        count_(static_cast<std::uint32_t>(count)),
        longest_(static_cast<std::uint32_t>(std::min<std::size_t>(count, most_length))),
        ring_(fitting(std::size_t{count_} + longest_ + 2, ring)),
        mask_(ring_ - 1),
        chain_mask_(fitting(count, window) - 1),
        blocked_(limits.covers),
        ends_(limits.ends),
        restricted_(!limits.covers.empty() || !limits.ends.empty()),
        weight_(weight),
        cost_(ring_, unreached),
        bytes_(ring_, 0),
        played_(ring_, 0),
        inner_(ring_, 0),
        start_(ring_, 0),
        source_(ring_, no_source),
        need_(ring_, 0),
        size_(ring_, 0),
        waits_(ring_, 0),
        reads_(ring_, 0),
        last_ref_(ring_, 0),
        prev_ref_(ring_, 0),
        jump_(ring_, 0),
        depth_(ring_, 0),
        with1_(ring_, 0),
        with2_(ring_, 0),
        hash_bits_(count > long_tune ? hash_bits_long : hash_bits_short),
        tries_(count > long_tune ? tries_long : tries_short),
        frames_only_(count > long_tune),
        head_(std::size_t{1} << hash_bits_, none),
        chain_(std::size_t{chain_mask_} + 1, none) {}

  std::vector<item> run() {
    cost_[0] = 0;
    for (now_ = 0; now_ < count_; ++now_) {
      std::uint32_t p = now_;
      if (p > 0) settle(p);
      cost_[(p + longest_ + 1) & mask_] = unreached;
      relax_literal(p);
      if (p + 4 > count_) continue;
      // A long tune's references start, and their sources too, only where
      // frames start: a fifth of the places to look at, for some bytes.
      if (frames_only_ && p > 0 && !is_wait(codes_[p - 1])) continue;
      if (restricted_) {
        while (cursor_ < blocked_.size() && blocked_[cursor_].to <= p) ++cursor_;
        if (inside_blocked(p) || in_ends(p)) {
          remember(p);
          continue;
        }
      }
      if (p >= skip_until_) try_sources(p);
      remember(p);
    }
    return items();
  }

 private:
  // A way into a code: its cost (bytes, and the player's time weighed
  // against them), and the item that ends there.
  struct step {
    std::uint64_t cost = 0;
    std::uint32_t bytes = 0, from = 0, source = no_source, inner = 0;
    unsigned need = 0, size = 0, waits = 0, reads = 0;
  };

  // A reference of the best path to its end code: where it starts, what it copies.
  struct record {
    std::uint32_t end, start, source;
  };

  std::uint32_t bytes(std::uint32_t p) const { return bytes_[p & mask_]; }

  // The ring still holds what was settled for code q (its slot is written
  // again once the search reaches q + ring_ - longest_).
  bool intact(std::uint32_t q) const { return q != 0 && q + ring_ > now_ + longest_; }

  // Where the reference ending at r starts; 0 for one too far back to
  // matter (it starts before any source the search looks at).
  std::uint32_t start_of(std::uint32_t r) const { return intact(r) ? start_[r & mask_] : 0; }

  // The literal step from p to p + 1 (a literal item's other facts are never read).
  void relax_literal(std::uint32_t p) {
    std::uint32_t slot = (p + 1) & mask_;
    std::uint64_t cost = cost_[p & mask_] + byte_cost;
    if (cost >= cost_[slot]) return;
    cost_[slot] = cost;
    bytes_[slot] = bytes_[p & mask_] + 1;
    start_[slot] = p;
    source_[slot] = no_source;
  }

  void relax(std::uint32_t q, const step& s) {
    std::uint32_t slot = q & mask_;
    if (s.cost >= cost_[slot]) return;
    cost_[slot] = s.cost;
    bytes_[slot] = s.bytes;
    start_[slot] = s.from;
    source_[slot] = s.source;
    need_[slot] = static_cast<unsigned char>(s.need);
    inner_[slot] = s.inner;
    size_[slot] = static_cast<unsigned char>(s.size);
    waits_[slot] = static_cast<unsigned char>(s.waits);
    reads_[slot] = static_cast<unsigned char>(s.reads);
  }

  // Code p is reached by its best path: the path's reference chain there.
  void settle(std::uint32_t p) {
    std::uint32_t slot = p & mask_, before = start_[slot];
    if (source_[slot] == no_source) {
      last_ref_[slot] = last_ref_[before & mask_];
      played_[slot] = played_[before & mask_];
      return;
    }
    records_.push_back({p, before, source_[slot]});
    played_[slot] = played_[before & mask_] + cost::inner(size_[slot], waits_[slot]) + inner_[slot];
    last_ref_[slot] = p;
    std::uint32_t parent = last_ref_[before & mask_];
    if (!intact(parent)) parent = 0;
    prev_ref_[slot] = parent;
    jump_[slot] = jump_target(parent);
    depth_[slot] = parent ? depth_[parent & mask_] + 1 : 1;
    unsigned need = need_[slot];
    with1_[slot] = need >= 1 ? p : (parent ? with1_[parent & mask_] : 0);
    with2_[slot] = need >= 2 ? p : (parent ? with2_[parent & mask_] : 0);
  }

  // Skew-binary jump pointer for a new reference whose chain parent is u.
  std::uint32_t jump_target(std::uint32_t u) const {
    if (u == 0) return 0;
    std::uint32_t a = jump_[u & mask_];
    if (!intact(a)) return u;
    std::uint32_t b = jump_[a & mask_];
    if (b != 0 && !intact(b)) return u;
    std::uint32_t db = b ? depth_[b & mask_] : 0;
    std::uint32_t du = depth_[u & mask_], da = depth_[a & mask_];
    return du - da == da - db ? b : u;
  }

  // The latest reference on the best path to p (its end) whose first code
  // is at or before x; 0, or one too far back to matter, when there is none.
  std::uint32_t reference_at_or_before(std::uint32_t p, std::uint32_t x) const {
    std::uint32_t r = last_ref_[p & mask_];
    while (r != 0 && start_of(r) > x) {
      std::uint32_t a = jump_[r & mask_];
      r = a != 0 && start_of(a) > x ? a : prev_ref_[r & mask_];
    }
    return r;
  }

  bool starts_item(std::uint32_t p, std::uint32_t j) const {
    std::uint32_t r = reference_at_or_before(p, j);
    return r <= j || start_of(r) == j;
  }

  // Nesting the codes [j, end) need when a reference plays them, j an item
  // start of the path to the code being looked at and end just after a
  // wait, and the time the references among them take.
  // c: the latest reference of that path starting before end, 0 for none
  // starting at j or later.
  nesting nesting_of(std::uint32_t j, std::uint32_t end, std::uint32_t c) const {
    nesting n;
    std::uint32_t before = c, last_start = end;
    if (c >= end) {
      std::uint32_t slot = c & mask_;
      n.last = need_[slot];
      n.cycles = cost::tail(size_[slot], waits_[slot]) + inner_[slot];
      before = prev_ref_[slot];
      last_start = start_[slot];
    }
    n.cycles += played_[last_start & mask_] - played_[j & mask_];
    if (!intact(before) || start_of(before) < j) return n;
    std::uint32_t slot = before & mask_;
    std::uint32_t w2 = with2_[slot], w1 = with1_[slot];
    n.pushed = intact(w2) && start_of(w2) >= j ? 3 : intact(w1) && start_of(w1) >= j ? 2 : 1;
    return n;
  }

  bool inside_blocked(std::uint32_t p) const {
    return cursor_ < blocked_.size() && blocked_[cursor_].from <= p && blocked_[cursor_].from < blocked_[cursor_].to;
  }

  // Whether code x lies in a frame where no reference starts or ends.
  bool in_ends(std::uint32_t x) const {
    if (ends_.empty()) return false;
    auto after = std::upper_bound(ends_.begin(), ends_.end(), x,
                                  [](std::uint32_t v, const plain_range& r) { return v < r.from; });
    return after != ends_.begin() && x < (after - 1)->to;
  }

  bool blocked_until(std::uint32_t p, std::uint32_t q) const {
    return cursor_ < blocked_.size() && blocked_[cursor_].from < q && blocked_[cursor_].to > p;
  }

  void try_sources(std::uint32_t p) {
    std::uint64_t head = head_[hash4(codes_ + p, hash_bits_)];
    if (static_cast<std::uint32_t>(head >> 32) != four(codes_ + p)) return;
    std::uint32_t reach = 0, limit = std::min(count_ - p, longest_);
    unsigned most = 0;
    unsigned tried = 0;
    for (std::uint32_t j = static_cast<std::uint32_t>(head); j != none && j + window >= p && tried < tries_;
         j = chain_[j & chain_mask_], ++tried) {
      if (four(codes_ + j) != four(codes_ + p)) continue;
      if (!starts_item(p, j)) continue;
      std::uint32_t length = common_length(codes_ + j, codes_ + p, std::min(p - j, limit));
      made m = try_source(p, j, length);
      reach = std::max(reach, m.reach);
      most = std::max(most, m.waits);
    }
    if (reach >= long_enough || most >= long_enough_waits) skip_until_ = p + reach;
  }

  // Just after the last of the `length` codes from j that a reference can
  // cover: its most_waits-th wait, or the end of the match.
  std::uint32_t extent(std::uint32_t j, std::uint32_t length) const {
    unsigned waits = 0;
    for (std::uint32_t x = j; x < j + length; ++x)
      if (is_wait(codes_[x]) && ++waits == most_waits) return x + 1;
    return j + length;
  }

  // refs_: the references of the path to p starting in [j, until), in
  // order (one at most for each wait, most_waits at most).
  void references_from(std::uint32_t p, std::uint32_t j, std::uint32_t until) {
    refs_.clear();
    for (std::uint32_t r = reference_at_or_before(p, until - 1); intact(r) && start_of(r) >= j;
         r = prev_ref_[r & mask_])
      refs_.push_back(r);
    std::reverse(refs_.begin(), refs_.end());
  }

  // References from p to the codes from j on, ending after each wait of the
  // `length` codes that match; returns the length of the longest one made.
  struct made {
    std::uint32_t reach = 0;
    unsigned waits = 0;
  };
  made try_source(std::uint32_t p, std::uint32_t j, std::uint32_t length) {
    std::uint32_t waits = 0, reach = 0, gap = bytes(p) - bytes(j);
    unsigned reads = 1, most = 0;
    const std::uint32_t until = extent(j, length);
    references_from(p, j, until);
    std::size_t next = 0;
    std::uint32_t c = 0;  // the latest of them starting at or before x
    for (std::uint32_t x = j; x < until; ++x) {
      if (!is_wait(codes_[x])) continue;
      ++waits;
      while (next < refs_.size() && start_of(refs_[next]) <= x) c = refs_[next++];
      if (waits == 1) {
        // References read up to the first wait: one starting there and
        // those at the start of what it plays.
        reads += c != 0 ? reads_[c & mask_] : 0;
        if (reads > most_reads) break;
      }
      std::uint32_t end = x + 1, q = p + (end - j);
      nesting n = nesting_of(j, end, c);
      if (1 + n.pushed > most_pending || blocked_until(p, q)) break;
      if (1 + n.total() > most_pending || in_ends(q - 1)) continue;
      unsigned size = search_size(waits, gap);
      if (size == 0) break;
      step ref;
      ref.inner = n.cycles;
      ref.cost = cost_[p & mask_] + size * byte_cost + n.total() * nesting_cost +
                 std::uint64_t{weight_} * (cost::outer(size, waits) + n.cycles);
      ref.bytes = bytes(p) + size;
      ref.from = p;
      ref.source = j;
      ref.need = n.total();
      ref.size = size;
      ref.waits = waits;
      ref.reads = reads;
      relax(q, ref);
      reach = end - j;
      most = waits;
    }
    return {reach, most};
  }

  void remember(std::uint32_t p) {
    std::uint32_t h = hash4(codes_ + p, hash_bits_);
    chain_[p & chain_mask_] = static_cast<std::uint32_t>(head_[h]);
    head_[h] = static_cast<std::uint64_t>(four(codes_ + p)) << 32 | p;
  }

  // The best path to the last code, back from its end, as items in order
  // with the literal codes joined into runs.
  std::vector<item> items() const {
    std::vector<item> backwards;
    std::size_t k = records_.size();
    for (std::uint32_t q = count_; q > 0;) {
      while (k > 0 && records_[k - 1].end > q) --k;
      item it;
      if (k > 0 && records_[k - 1].end == q) {
        const record& r = records_[k - 1];
        it.start = r.start;
        it.source = r.source;
        it.waits = static_cast<std::uint32_t>(std::count_if(codes_ + r.start, codes_ + q, is_wait));
      } else {
        it.start = k > 0 ? records_[k - 1].end : 0;
      }
      it.length = q - it.start;
      backwards.push_back(it);
      q = it.start;
    }
    return std::vector<item>(backwards.rbegin(), backwards.rend());
  }

  const unsigned char* codes_;
  std::uint32_t count_;
  std::uint32_t longest_;      // codes one reference covers at most
  std::uint32_t ring_, mask_;  // the rings' size (a power of two) and its mask
  std::uint32_t chain_mask_;   // the hash chain's size less 1
  const std::vector<plain_range>& blocked_;
  const std::vector<plain_range>& ends_;
  bool restricted_;
  std::uint32_t now_ = 0;  // the code being settled
  std::size_t cursor_ = 0;
  std::uint32_t skip_until_ = 0;
  std::vector<record> records_;
  std::vector<std::uint32_t> refs_;  // try_source's references inside a source
  // The rings, for the latest codes: the best path's cost to each, its last
  // item (start, source, the nesting it needs), and for references the
  // path's chain: last_ref_ (for every code), prev_ref_, jump_, depth_, and
  // the latest reference of the chain needing 1 (with1_) or 2 (with2_)
  // levels of its own.
  std::uint32_t weight_;
  std::vector<std::uint64_t> cost_;
  std::vector<std::uint32_t> bytes_, played_, inner_, start_, source_;
  std::vector<unsigned char> need_, size_, waits_, reads_;
  std::vector<std::uint32_t> last_ref_, prev_ref_, jump_, depth_, with1_, with2_;
  unsigned hash_bits_, tries_;
  bool frames_only_;
  std::vector<std::uint64_t> head_;  // the latest code of each hash: its first four codes, its place
  std::vector<std::uint32_t> chain_;
};

}  // namespace

unsigned reference_size(std::uint32_t waits, std::uint32_t gap) {
  if (waits == 0) return 0;
  if (waits <= 2 && gap + 2 <= near_most_distance) return 2;
  if (waits <= far_most_waits && gap + 3 <= most_distance) return 3;
  if (waits <= most_waits && gap + 4 <= most_distance) return 4;
  return 0;
}

std::vector<item> parse(const unsigned char* codes, std::size_t count, const restrictions& limits,
                        std::uint32_t weight) {
  if (count == 0) return {};
  return path_search(codes, count, limits, weight).run();
}

}  // namespace sn7z
