// The sn7z encoder: checks the plain stream, parses its codes, lays out the
// compressed stream, and keeps the plain stream when that is no bigger.
#include "sn7z.hpp"

#include <new>

#include "sn7z_layout.hpp"
#include "sn7z_parse.hpp"

namespace sn7z {
namespace {

result failed(problem what, std::size_t offset = 0) {
  result r;
  r.failure = what;
  r.offset = offset;
  return r;
}

// The plain stream's loop word as a code index, no_loop when 0, or a
// problem.
struct plain_facts {
  std::uint32_t loop = no_loop;
  problem failure = problem::none;
  std::size_t offset = 0;
};

plain_facts check_plain(const unsigned char* plain, std::size_t length) {
  plain_facts facts;
  if (length < 3 || plain[length - 1] != end_code || length - 3 >= no_loop) {
    facts.failure = problem::not_sn7;
    return facts;
  }
  std::size_t word = plain[0] | plain[1] << 8;
  if (word != 0 && (word < 2 || word + 1 >= length)) {
    facts.failure = problem::not_sn7;
    return facts;
  }
  if (word != 0) facts.loop = static_cast<std::uint32_t>(word - 2);
  for (std::size_t at = 2; at + 1 < length; ++at) {
    if (!is_write(plain[at]) && !is_wait(plain[at])) {
      facts.failure = problem::code_unknown;
      facts.offset = at;
      return facts;
    }
  }
  return facts;
}

result compressed(const unsigned char* plain, std::size_t length, std::uint32_t loop) {
  const unsigned char* codes = plain + 2;
  std::size_t count = length - 3;
  std::vector<plain_range> blocked;
  std::vector<item> items = parse(codes, count, blocked);
  laid_out out = lay_out(codes, count, items, loop);
  if (!out.entry_fits && loop != no_loop) {
    // An entry too far from what it plays: no reference across the loop point.
    blocked.push_back({loop, loop});
    out = lay_out(codes, count, parse(codes, count, blocked), loop);
  }
  if (!out.loop_fits || !out.entry_fits) return failed(problem::loop_too_far, loop == no_loop ? 0 : loop + 2);
  result r;
  if (out.bytes.size() < length)
    r.bytes = std::move(out.bytes);
  else
    r.bytes.assign(plain, plain + length);
  return r;
}

}  // namespace

result compress(const unsigned char* plain, std::size_t length) {
  plain_facts facts = check_plain(plain, length);
  if (facts.failure != problem::none) return failed(facts.failure, facts.offset);
  try {
    return compressed(plain, length, facts.loop);
  } catch (const std::bad_alloc&) {
    return failed(problem::out_of_memory);
  }
}

}  // namespace sn7z
