/*
 * Rebuilds the plain form of a compressed stream by playing it. `expand` takes an unmarked stream
 * as it is; otherwise it plays one pass from the first code and, with a loop, a second from the
 * loop's entry. The second pass must equal the tail of the first, and its length gives the loop
 * word of the plain stream. Both passes share one `Player`, so its counts cover the two together.
 */
#include "sn7z_expand.hpp"

#include <cstdint>
#include <vector>

namespace sn7zcheck {
namespace {

constexpr size_t kMostPending = 2;
constexpr size_t kCodesWithoutWait = 1 << 20;  // a frame longer than this never ends
constexpr size_t kMostCodes = size_t{1} << 27;

struct Level {
  size_t resume;     // where its level goes on
  unsigned waitsLeft;  // waits of its level still to play once the reference ends
};

class Player {
 public:
  explicit Player(const std::string& s) : s_(s) {}

  // Plays from `start` to the end code, appending the codes played.
  bool pass(size_t start, std::string& out, std::string& problem) {
    pos_ = start;
    // `waits_` needs no reset: it is read only while a level is pending, and each push sets it.
    levels_.clear();
    size_t sinceWait = 0;
    readsSinceWait_ = 0;
    for (;;) {
      if (pos_ >= s_.size()) return fail(problem, "runs past the end of the stream");
      uint8_t c = byte(pos_);
      if (c == 0x60) {
        if (!levels_.empty()) return fail(problem, "end code inside a reference");
        if (pos_ + 1 != s_.size()) return fail(problem, "an end code before the last byte");
        return true;
      }
      if (out.size() >= kMostCodes) return fail(problem, "expands to more codes than the check allows");
      // Skips and references count too, so references that lead back to themselves with no wait
      // between end here.
      if (++sinceWait > kCodesWithoutWait) return fail(problem, "a frame that never ends");
      if (c < 0x40 || c >= 0x80) {
        out.push_back(static_cast<char>(c));
        ++pos_;
      } else if (c <= 0x4F) {
        out.push_back(static_cast<char>(c));
        sinceWait = 0;
        readsSinceWait_ = 0;
        ++pos_;
        waitPlayed();
      } else if (c == 0x6F) {
        if (pos_ + 2 > s_.size()) return fail(problem, "a skip cut short");
        // The count byte excludes the code and itself: 0x6F 0x03 moves on 5 bytes.
        pos_ += 2 + byte(pos_ + 1);
      } else if (!reference(c, problem)) {
        return false;
      }
    }
  }

  size_t mostPending = 0;
  size_t references = 0;
  size_t mostReadsInAFrame = 0;

 private:
  uint8_t byte(size_t at) const { return static_cast<uint8_t>(s_[at]); }

  static bool fail(std::string& problem, const std::string& why) {
    problem = why;
    return false;
  }

  void waitPlayed() {
    // A wait code counts as one wait whatever its length. One pop is enough, as a nested level
    // always leaves its outer one at least one wait.
    if (levels_.empty() || --waits_ != 0) return;
    pos_ = levels_.back().resume;
    waits_ = levels_.back().waitsLeft;
    levels_.pop_back();
  }

  // Reads the form's size, waits and distance, then moves to the target. Waits are 2 for
  // 0x50-0x5F, 1 for 0x70-0x7F, 1 to 13 for 0x61-0x6D, and a byte of their own for 0x6E.
  bool reference(uint8_t c, std::string& problem) {
    size_t size;
    unsigned waits, distance;
    if (c >= 0x70 || c < 0x60) {
      size = 2;
      waits = c >= 0x70 ? 1 : 2;
      if (pos_ + size > s_.size()) return fail(problem, "a reference cut short");
      distance = (c & 0x0F) << 8 | byte(pos_ + 1);
    } else if (c <= 0x6D) {
      size = 3;
      waits = c - 0x60;
      if (pos_ + size > s_.size()) return fail(problem, "a reference cut short");
      distance = byte(pos_ + 1) | byte(pos_ + 2) << 8;
    } else {
      size = 4;
      if (pos_ + size > s_.size()) return fail(problem, "a reference cut short");
      waits = byte(pos_ + 1);
      distance = byte(pos_ + 2) | byte(pos_ + 3) << 8;
      if (waits == 0) return fail(problem, "a reference of no waits");
    }
    ++references;
    if (++readsSinceWait_ > mostReadsInAFrame) mostReadsInAFrame = readsSinceWait_;
    size_t after = pos_ + size;
    // Distance counts back from the byte after the reference. For a two-byte one at 20, `after` is
    // 22, so 3 to 18 are valid (targets 19 down to 4, the first code). The first test keeps the
    // unsigned subtraction from wrapping.
    if (distance > after || after - distance < 4 || after - distance >= pos_)
      return fail(problem, "a reference that does not point back into the codes before it");
    size_t target = after - distance;
    // With 3 waits left, a reference of 5 plays only 3, then the level resumes as usual.
    if (!levels_.empty() && waits >= waits_) {
      pos_ = target;  // runs to the end of the level it is in: nothing pending
      return true;
    }
    if (levels_.size() == kMostPending) return fail(problem, "more than 2 references pending at once");
    // With 5 waits left outside, a reference of 2 stores 3 to restore afterwards.
    levels_.push_back({after, levels_.empty() ? 0 : waits_ - waits});
    if (levels_.size() > mostPending) mostPending = levels_.size();
    waits_ = waits;
    pos_ = target;
    return true;
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::vector<Level> levels_;
  unsigned waits_ = 0;  // waits the innermost pending reference still plays
  size_t readsSinceWait_ = 0;
};

}  // namespace

Expansion expand(const std::string& s) {
  Expansion e;
  if (s.size() < 2 || s[0] != '\x01' || s[1] != '\x00') {
    e.plain = s;
    return e;
  }
  if (s.size() < 5) {
    e.problem = "shorter than its header and an end code";
    return e;
  }
  size_t loop = static_cast<uint8_t>(s[2]) | static_cast<uint8_t>(s[3]) << 8;
  if (loop != 0 && (loop < 4 || loop >= s.size())) {
    e.problem = "loop word past the codes";
    return e;
  }
  Player player(s);
  std::string first, again;
  if (!player.pass(4, first, e.problem)) return e;
  if (loop != 0 && !player.pass(loop, again, e.problem)) return e;
  if (again.size() > first.size() || first.compare(first.size() - again.size(), again.size(), again) != 0) {
    e.problem = "the loop does not play the end of the first pass";
    return e;
  }
  // Plain codes start at offset 2: 10 codes with the last 4 looping give 8.
  size_t loopWord = loop == 0 ? 0 : 2 + first.size() - again.size();
  if (loopWord > 0xFFFF) {
    e.problem = "the loop starts beyond what a plain loop word holds";
    return e;
  }
  e.plain.push_back(static_cast<char>(loopWord & 0xFF));
  e.plain.push_back(static_cast<char>(loopWord >> 8));
  e.plain += first;
  e.plain.push_back('\x60');
  e.mostPending = player.mostPending;
  e.references = player.references;
  e.mostReadsInAFrame = player.mostReadsInAFrame;
  return e;
}

}  // namespace sn7zcheck
