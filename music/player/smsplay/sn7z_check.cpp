#include "sn7z_check.hpp"

#include "failure.hpp"

namespace {

constexpr size_t headerSize = 4;
constexpr unsigned mostPending = 2;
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
      if (c == 0x60) {
        if (pos_ + 1 != s_.size()) malformed(path_, "an end code before the last byte" + at(pos_));
        if (pending_ != 0) malformed(path_, "the end code inside a reference" + at(pos_));
        return;
      }
      if (++codes_ > mostCodes) malformed(path_, "it plays more than " + std::to_string(mostCodes) + " codes");
      if (++sinceWait > mostWithoutWait) malformed(path_, "a frame that never ends" + at(pos_));
      if (c < 0x40 || c >= 0x80) {
        ++pos_;
      } else if (c <= 0x4F) {
        sinceWait = 0;
        ++waits_;
        frames_ += (c & 0x0F) + 1;
        ++pos_;
        waitPlayed();
      } else if (c == 0x6F) {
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
    if (pending_ == 0 || --left_ != 0) return;
    --pending_;
    pos_ = levels_[pending_].resume;
    left_ = levels_[pending_].left;
  }

  // Its bytes, its waits and where it points, as the player reads them.
  void reference(uint8_t c) {
    size_t size = c >= 0x70 || c < 0x60 ? 2 : c == 0x6E ? 4 : 3;
    if (pos_ + size >= s_.size()) malformed(path_, "a reference cut short" + at(pos_));
    unsigned waits = c >= 0x70 ? 1 : c < 0x60 ? 2 : c == 0x6E ? s_[pos_ + 1] : c - 0x60;
    unsigned distance = size == 2 ? (c & 0x0F) << 8 | s_[pos_ + 1] : s_[pos_ + size - 2] | s_[pos_ + size - 1] << 8;
    if (waits == 0) malformed(path_, "a reference of no waits" + at(pos_));
    size_t after = pos_ + size;
    if (distance > after - headerSize || after - distance >= pos_)
      malformed(path_, "a reference that does not point back to the codes before it" + at(pos_));
    if (pending_ > 0 && waits >= left_) {
      pos_ = after - distance;  // plays to the end of the one it is met in
      return;
    }
    if (pending_ == mostPending) malformed(path_, "more than 2 references pending at once" + at(pos_));
    levels_[pending_] = {after, pending_ == 0 ? 0 : left_ - waits};
    ++pending_;
    left_ = waits;
    pos_ = after - distance;
  }

  const std::vector<uint8_t>& s_;
  const std::string& path_;
  size_t pos_ = 0;
  unsigned pending_ = 0, left_ = 0;
  Level levels_[mostPending];
  uint64_t codes_ = 0, waits_ = 0, frames_ = 0;
};

}  // namespace

bool isSn7z(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 0x01 && bytes[1] == 0x00; }

uint64_t checkSn7z(const std::vector<uint8_t>& s, const std::string& path) {
  if (s.size() < headerSize + 1) malformed(path, "shorter than its 4-byte header and an end code");
  if (s.back() != 0x60) malformed(path, "no end code 0x60 as its last byte");
  size_t loop = s[2] | s[3] << 8;
  if (loop != 0 && loop < headerSize) malformed(path, "loop word " + std::to_string(loop) + " points into its header");
  if (loop >= s.size())
    malformed(path, "loop word " + std::to_string(loop) + " past the end of its " + std::to_string(s.size()) + " bytes");
  Pass first(s, path);
  first.run(headerSize);
  if (loop == 0) return first.frames() + 1;  // and the closing silence's
  Pass again(s, path);
  again.run(loop);
  if (again.waits() == 0) throw Failure("the loop holds no wait, the console would hang in it: " + path);
  return first.frames();
}
