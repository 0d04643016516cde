// The sn7z encoder: checks the plain stream, parses its codes, lays out the
// compressed stream, and keeps the plain stream when that is no bigger.
#include "sn7z.hpp"

#include <algorithm>
#include <new>

#include "sn7z_cost.hpp"
#include "sn7z_layout.hpp"
#include "sn7z_parse.hpp"

namespace sn7z {
namespace {

// The player's time a compressed stream may take, in per cent of the plain
// stream's (by the cost model; the goal is 150 %, the rest is what the
// model leaves out: pages crossed, banks, a loop's entry).
constexpr std::uint64_t most_time_percent = 147;
// T-states a frame may take (the goal is 2,500; what the model leaves out
// of one frame is kept below the rest), or, in a tune whose plain stream
// has slower frames, as much as its slowest with the form's own cost.
constexpr std::uint32_t frame_limit = 2300;

result failed(problem what) {
  result r;
  r.failure = what;
  return r;
}

// The plain stream's loop word as a code index, no_loop when 0, or a
// problem.
struct plain_facts {
  std::uint32_t loop = no_loop;
  problem failure = problem::none;
};

plain_facts check_plain(const plain_stream& plain) {
  plain_facts facts;
  if (plain.count >= no_loop || plain.loop_word > 0xFFFF ||
      (plain.loop_word != 0 && (plain.loop_word < 2 || plain.loop_word - 2 >= plain.count))) {
    facts.failure = problem::not_sn7;
    return facts;
  }
  if (plain.loop_word != 0) facts.loop = static_cast<std::uint32_t>(plain.loop_word - 2);
  for (std::size_t at = 0; at < plain.count; ++at) {
    if (!is_write(plain.codes[at]) && !is_wait(plain.codes[at])) {
      facts.failure = problem::code_unknown;
      return facts;
    }
  }
  return facts;
}

// One try: the stream made with references weighed against the player's
// time at `weight`, and what it costs the player.
struct attempt {
  std::vector<item> items;
  laid_out out;
  playing_cost cost;
  bool plays = false;
};

void sort_ranges(std::vector<plain_range>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const plain_range& x, const plain_range& y) { return x.from < y.from; });
}

attempt make(const unsigned char* codes, std::size_t count, std::uint32_t loop, restrictions& limits,
             std::uint32_t weight) {
  attempt a;
  a.items = parse(codes, count, limits, weight);
  a.out = lay_out(codes, a.items, loop);
  if (!a.out.entry_fits && loop != no_loop) {
    // An entry too far from what it plays: no reference across the loop point.
    limits.covers.push_back({loop, loop});
    sort_ranges(limits.covers);
    a.items = parse(codes, count, limits, weight);
    a.out = lay_out(codes, a.items, loop);
  }
  if (a.out.entry_fits && a.out.loop_fits) a.plays = compressed_cost(a.out.bytes, loop, frame_limit, a.cost);
  return a;
}

std::uint32_t slow_limit(const playing_cost& cost) {
  return std::max(frame_limit, cost.plain_worst + cost::frame_extra);
}

bool contains(const std::vector<plain_range>& ranges, plain_range r) {
  for (const plain_range& x : ranges)
    if (x.from == r.from && x.to == r.to) return true;
  return false;
}

// The codes that make a frame slow: its own, and the wait before it,
// where a reference that the player goes on from at the frame's start ends.
plain_range codes_of(const frame_cost& f) {
  return {f.first_code > 0 ? f.first_code - 1 : 0, f.last_code + 1};
}

// Where the codes [from, to) lie in the source of the references that
// cover them: the references met inside those play them from there.
std::vector<plain_range> sources_of(const std::vector<item>& items, plain_range r) {
  std::vector<plain_range> out;
  auto it = std::upper_bound(items.begin(), items.end(), r.from,
                             [](std::uint32_t v, const item& i) { return v < i.start; });
  if (it != items.begin()) --it;
  for (; it != items.end() && it->start < r.to; ++it) {
    if (!it->is_reference()) continue;
    std::uint32_t from = std::max(r.from, it->start), to = std::min(r.to, it->start + it->length);
    if (from < to) out.push_back({it->source + (from - it->start), it->source + (to - it->start)});
  }
  return out;
}

// Frames that cost the player more than the limit, and more than the
// plain stream's worst frame with the form's own cost: no reference may
// start or end in them, nor, when that was not enough, in the codes that
// the references covering them copy (where the references met inside them
// lie). False when there are none.
bool slow_frames(const attempt& a, restrictions& limits) {
  bool found = false;
  std::uint32_t limit = slow_limit(a.cost);
  std::vector<plain_range> more;
  for (const frame_cost& f : a.cost.slow) {
    if (f.cycles <= limit) continue;
    plain_range frame = codes_of(f);
    if (contains(limits.ends, frame)) {
      for (plain_range r : sources_of(a.items, frame))
        if (!contains(limits.ends, r)) more.push_back(r);
    } else {
      more.push_back(frame);
    }
  }
  for (plain_range r : more) {
    if (contains(limits.ends, r)) continue;
    limits.ends.push_back(r);
    found = true;
  }
  sort_ranges(limits.ends);
  return found;
}

// The attempt with the top-level references that cover codes of its slow
// frames made literal codes again, each at most most_expanded codes long,
// when that makes the stream at most 1/most_growth bigger: a slow frame or
// two of a long tune put right without parsing it again. True at once
// when it has none; false when a reference is longer, the stream would
// grow more, or it still has slow frames.
constexpr std::uint32_t most_expanded = 1024;
constexpr std::size_t most_growth = 200;

bool expand_slow(const unsigned char* codes, std::uint32_t loop, attempt& a) {
  std::uint32_t limit = slow_limit(a.cost);
  std::vector<bool> expand(a.items.size(), false);
  bool any = false;
  for (const frame_cost& f : a.cost.slow) {
    if (f.cycles <= limit) continue;
    any = true;
    const plain_range frame = codes_of(f);
    auto it = std::upper_bound(a.items.begin(), a.items.end(), frame.from,
                               [](std::uint32_t v, const item& i) { return v < i.start; });
    if (it != a.items.begin()) --it;
    for (; it != a.items.end() && it->start < frame.to; ++it) {
      if (!it->is_reference()) continue;
      if (it->length > most_expanded) return false;
      expand[static_cast<std::size_t>(it - a.items.begin())] = true;
    }
  }
  if (!any) return true;
  std::vector<item> items;
  for (std::size_t k = 0; k < a.items.size(); ++k) {
    item it = a.items[k];
    if (expand[k]) it.source = no_source;
    items.push_back(it);
  }
  attempt b;
  b.items = std::move(items);
  b.out = lay_out(codes, b.items, loop);
  if (!b.out.entry_fits || !b.out.loop_fits) return false;
  if (b.out.bytes.size() > a.out.bytes.size() + a.out.bytes.size() / most_growth) return false;
  b.plays = compressed_cost(b.out.bytes, loop, frame_limit, b.cost);
  if (!b.plays) return false;
  for (const frame_cost& f : b.cost.slow)
    if (f.cycles > slow_limit(b.cost)) return false;
  a = std::move(b);
  return true;
}

bool fast_enough(const attempt& a, const playing_cost& plain) {
  return a.plays && a.cost.total * 100 <= plain.total * most_time_percent;
}

// The least weight (1, then powers of two, then halfway between) whose
// stream keeps the player within its time; then, at that weight, every
// frame within its limit.
attempt fitted(const unsigned char* codes, std::size_t count, std::uint32_t loop, const playing_cost& plain) {
  restrictions limits;
  auto attempt_at = [&](std::uint32_t weight) { return make(codes, count, loop, limits, weight); };
  // Weight 1 only breaks ties between paths of as many bytes.
  std::uint32_t weight = 1;
  attempt best = attempt_at(weight);
  if (!fast_enough(best, plain)) {
    std::uint32_t low = 1, high = 64;
    for (best = attempt_at(high); !fast_enough(best, plain) && high < (1u << 20); best = attempt_at(high)) {
      low = high;
      high *= 2;
    }
    while (high - low > std::max<std::uint32_t>(1, high / 8)) {
      std::uint32_t middle = low + (high - low) / 2;
      attempt a = attempt_at(middle);
      if (fast_enough(a, plain)) {
        best = std::move(a);
        high = middle;
      } else {
        low = middle;
      }
    }
    weight = high;
  }
  for (int round = 0; round < 16 && best.plays; ++round) {
    if (expand_slow(codes, loop, best)) break;
    if (!slow_frames(best, limits)) break;
    best = attempt_at(weight);
  }
  return best;
}

result compressed(const plain_stream& plain, std::uint32_t loop) {
  const unsigned char* codes = plain.codes;
  std::size_t count = plain.count;
  playing_cost plain_time = plain_cost(codes, count, loop);
  attempt a = fitted(codes, count, loop, plain_time);
  if (!a.out.loop_fits || !a.out.entry_fits) return failed(problem::loop_too_far);
  result r;
  if (a.plays && fast_enough(a, plain_time) && a.out.bytes.size() < count + 3) {
    r.bytes = std::move(a.out.bytes);
    return r;
  }
  r.bytes.reserve(count + 3);
  r.bytes.push_back(static_cast<unsigned char>(plain.loop_word & 0xFF));
  r.bytes.push_back(static_cast<unsigned char>(plain.loop_word >> 8));
  r.bytes.insert(r.bytes.end(), codes, codes + count);
  r.bytes.push_back(end_code);
  return r;
}

}  // namespace

result compress(const plain_stream& plain) {
  plain_facts facts = check_plain(plain);
  if (facts.failure != problem::none) return failed(facts.failure);
  try {
    return compressed(plain, facts.loop);
  } catch (const std::bad_alloc&) {
    return failed(problem::out_of_memory);
  }
}

}  // namespace sn7z
