/*
 * Plays a compressed stream without sound, to make sure it ends and to count its frames. checkSn7z
 * tests the header and the last byte, then runs one Pass from the first code and, when the loop
 * word is set, a fresh Pass from the loop's offset. A Pass moves a single position over the codes:
 * a reference sends it back, and a small stack of Levels brings it forward again once the
 * reference's waits are used up. The first rule broken throws Failure.
 */
#include "sn7z_check.hpp"

#include "failure.hpp"
#include "sn7z.hpp"

namespace {

constexpr uint64_t mostCodes = uint64_t{1} << 26;      // codes played in the check, at most
constexpr uint64_t mostWithoutWait = uint64_t{1} << 20;  // codes one frame may read

[[noreturn]] void malformed(const std::string& path, const std::string& why) {
  throw Failure("not an sn7z stream (" + why + "): " + path);
}

std::string at(size_t offset) { return ", at offset " + std::to_string(offset); }

// One pass of the player over the stream, from `start` to the end code.
class Pass {
 public:
  Pass(const std::vector<uint8_t>& s, const std::string& path) : s_(s), path_(path) {}

  // Plays on from `start`; the waits played and the frames they last.
  void run(size_t start) {
    pos_ = start;
    pending_ = 0;
    uint64_t sinceWait = 0;
    for (;;) {
      if (pos_ >= s_.size()) malformed(path_, "it plays past its end");
      uint8_t c = s_[pos_];
      if (c == sn7z::end_code) {
        if (pos_ + 1 != s_.size()) malformed(path_, "an end code before the last byte" + at(pos_));
        if (pending_ != 0) malformed(path_, "the end code inside a reference" + at(pos_));
        return;
      }
      if (++codes_ > mostCodes) malformed(path_, "it plays more than " + std::to_string(mostCodes) + " codes");
      // Counts each code since the last wait, references and skips included. This stops a
      // reference with no wait between its target and itself: met again while pending, it has
      // waits >= left_ and would jump back forever.
      if (++sinceWait > mostWithoutWait) malformed(path_, "a frame that never ends" + at(pos_));
      if (sn7z::is_write(c)) {
        ++pos_;
      } else if (sn7z::is_wait(c)) {
        sinceWait = 0;
        ++waits_;
        frames_ += (c & 0x0F) + 1;
        ++pos_;
        waitPlayed();
      } else if (c == sn7z::skip) {
        // The skip, its count byte and at least one byte after them must exist. The count can
        // still carry pos_ past the end, which the top of the loop catches.
        if (pos_ + 2 >= s_.size()) malformed(path_, "a skip cut short" + at(pos_));
        pos_ += 2 + s_[pos_ + 1];
      } else {
        reference(c);
      }
    }
  }

  uint64_t waits() const { return waits_; }
  uint64_t frames() const { return frames_; }

 private:
  struct Level {
    size_t resume;
    unsigned left;
  };

  void waitPlayed() {
    // One wait ends at most one reference, because reference() stores a remainder of at least 1
    // for a nested one.
    if (pending_ == 0 || --left_ != 0) return;
    --pending_;
    pos_ = levels_[pending_].resume;
    left_ = levels_[pending_].left;
  }

  // Its bytes, its waits and where it points, as the player reads them.
  void reference(uint8_t c) {
    const size_t size = sn7z::reference_size(c);
    if (pos_ + size >= s_.size()) malformed(path_, "a reference cut short" + at(pos_));
    const auto [waits, distance] = sn7z::read_reference(&s_[pos_]);
    if (waits == 0) malformed(path_, "a reference of no waits" + at(pos_));
    size_t after = pos_ + size;
    // For a 2-byte reference at 10, `after` is 12, so distances 3 to 8 pass and land on 9 down to
    // 4. The first test also keeps the subtraction in the second from wrapping.
    if (distance > after - sn7z::header_size || after - distance >= pos_)
      malformed(path_, "a reference that does not point back to the codes before it" + at(pos_));
    // The enclosing reference runs out first, or at the same wait, so nothing after this one is
    // played: no level is used and left_ stays as it is.
    if (pending_ > 0 && waits >= left_) {
      pos_ = after - distance;  // plays to the end of the one it is met in
      return;
    }
    if (pending_ == sn7z::most_pending) malformed(path_, "more than 2 references pending at once" + at(pos_));
    // With 5 waits left, a nested reference of 3 stores 2 and plays 3; the 2 are then played from
    // `after` on. The 0 of the outermost level is not counted down, as pending_ is 0 by then.
    levels_[pending_] = {after, pending_ == 0 ? 0 : left_ - waits};
    ++pending_;
    left_ = waits;
    pos_ = after - distance;
  }

  const std::vector<uint8_t>& s_;
  const std::string& path_;
  size_t pos_ = 0;
  unsigned pending_ = 0, left_ = 0;
  Level levels_[sn7z::most_pending];
  uint64_t codes_ = 0, waits_ = 0, frames_ = 0;
};

}  // namespace

bool isSn7z(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == sn7z::mark[0] && bytes[1] == sn7z::mark[1];
}

uint64_t checkSn7z(const std::vector<uint8_t>& s, const std::string& path) {
  if (s.size() < sn7z::header_size + 1) malformed(path, "shorter than its 4-byte header and an end code");
  if (s.back() != sn7z::end_code) malformed(path, "no end code 0x60 as its last byte");
  size_t loop = s[2] | s[3] << 8;
  if (loop != 0 && loop < sn7z::header_size) malformed(path, "loop word " + std::to_string(loop) + " points into its header");
  if (loop >= s.size())
    malformed(path, "loop word " + std::to_string(loop) + " past the end of its " + std::to_string(s.size()) + " bytes");
  Pass first(s, path);
  first.run(sn7z::header_size);
  if (loop == 0) return first.frames() + 1;  // and the closing silence's
  // A new Pass starts with no reference pending and its counts at 0, so its waits are those of the
  // loop alone.
  Pass again(s, path);
  again.run(loop);
  if (again.waits() == 0) throw Failure("the loop holds no wait, the console would hang in it: " + path);
  return first.frames();
}
