// The player's time, frame by frame, by the cost model of sn7z_cost.hpp.
#include "sn7z_cost.hpp"

#include <algorithm>

#include "sn7z.hpp"
#include "sn7z_layout.hpp"

namespace sn7z {

unsigned cost::read(unsigned size, unsigned waits) {
  if (size == 2) return waits == 1 ? read_near_one : read_near_two;
  return size == 3 ? read_far : read_counted;
}

namespace {

unsigned write_cost(unsigned char code) {
  return code < 0x80 ? cost::write_data : cost::write_latch[(code >> 4) & 7];
}

// What each code adds to the whole of a plain stream's time, the closing
// wait's frame and the frames it waits included; and the frames each adds.
// And, for the compressed stream's frames: a write's time (0 for other
// codes), the time of a wait's further frames, whether a code is a wait,
// or neither a wait nor a write.
struct code_table {
  std::uint16_t cycles[256];
  std::uint8_t frames[256];
  std::uint32_t write[256], waiting[256], wait[256], other[256];
  code_table() {
    for (unsigned c = 0; c < 256; ++c) {
      const auto code = static_cast<unsigned char>(c);
      const bool is_a_wait = is_wait(code), is_a_write = is_write(code);
      cycles[c] = static_cast<std::uint16_t>(is_a_wait ? cost::frame_reading + (c & 0x0F) * cost::frame_waiting
                                                       : write_cost(code));
      frames[c] = static_cast<std::uint8_t>(is_a_wait ? 1 + (c & 0x0F) : 0);
      write[c] = is_a_write ? write_cost(code) : 0;
      waiting[c] = is_a_wait ? (c & 0x0F) * cost::frame_waiting : 0;
      wait[c] = is_a_wait ? 1 : 0;
      other[c] = !is_a_wait && !is_a_write ? 1 : 0;
    }
  }
};

const code_table& codes_costs() {
  static const code_table table;
  return table;
}

// Frames as they are closed: the running frame's cycles and first code.
class frame_log {
 public:
  frame_log(playing_cost& out, unsigned opening, std::uint32_t limit)
      : out_(out), opening_(opening), limit_(limit) {
    open(0);
  }
  std::uint32_t cycles = 0;  // of the running frame
  std::uint32_t plain = 0;   // of the same codes in the plain stream

  void open(std::uint32_t first_code) {
    cycles = opening_;
    plain = cost::frame_reading;
    first_ = first_code;
  }
  // The wait at plain code `code`, of k more frames, ends the frame.
  void close(std::uint32_t code, unsigned k) {
    keep(code);
    out_.total += cycles + std::uint64_t{k} * cost::frame_waiting;
    out_.frame_count += 1 + k;
    open(code + 1);
  }
  // The end that stops: its frame is the last.
  void stop(std::uint32_t code) {
    cycles += cost::end_stop;
    finish(code);
  }
  // Plays the writes and waits from `at` on, the common case, in locals:
  // up to a code of another kind, the stream's end, or, inside references
  // (left > 0), the wait that ends the pending one (left == 1), which the
  // caller plays. `code` is the plain index of the code at `at`. Returns
  // where it stopped.
  std::size_t run(const unsigned char* bytes, std::size_t at, std::size_t end, std::uint32_t& code,
                  unsigned& left) {
    const code_table& t = codes_costs();
    std::uint32_t c_cycles = cycles, c_plain = plain, first = first_, worst = out_.worst,
                  plain_worst = out_.plain_worst, at_code = code;
    std::uint64_t total = 0, frames = 0;
    const unsigned opening = opening_;
    // Without branches on the kind of code (a tune's writes and waits
    // mixed as they come would mispredict them).
    while (at < end) {
      const unsigned char c = bytes[at];
      const std::uint32_t wait = t.wait[c];
      if (t.other[c] | (wait & (left == 1))) break;
      const std::uint32_t mask = 0u - wait;
      c_cycles += t.write[c];
      c_plain += t.write[c];
      const std::uint32_t closed = c_cycles & mask, closed_plain = c_plain & mask;
      worst = std::max(worst, closed);
      plain_worst = std::max(plain_worst, closed_plain);
      if (closed > limit_) out_.slow.push_back({closed, closed_plain, first, at_code});
      total += (closed + t.waiting[c]) & mask;
      frames += t.frames[c];
      left -= wait & (left > 0);
      c_cycles = wait ? opening : c_cycles;
      c_plain = wait ? cost::frame_reading : c_plain;
      first = wait ? at_code + 1 : first;
      ++at;
      ++at_code;
    }
    cycles = c_cycles;
    plain = c_plain;
    first_ = first;
    out_.worst = worst;
    out_.plain_worst = plain_worst;
    out_.total += total;
    out_.frame_count += frames;
    code = at_code;
    return at;
  }

  // The whole counted again (a loop from the first code).
  void twice() {
    out_.total *= 2;
    out_.frame_count *= 2;
  }
  // The frame running when the count ends (codes up to `code`).
  void finish(std::uint32_t code) {
    keep(code);
    out_.total += cycles;
    out_.frame_count += 1;
  }

 private:
  void keep(std::uint32_t last_code) {
    if (cycles > out_.worst) out_.worst = cycles;
    if (plain > out_.plain_worst) out_.plain_worst = plain;
    if (cycles > limit_) out_.slow.push_back({cycles, plain, first_, last_code});
  }

  playing_cost& out_;
  unsigned opening_;
  std::uint32_t limit_;
  std::uint32_t first_ = 0;
};

// Adds codes[from, to) of a plain stream to its time.
void play_plain(const unsigned char* codes, std::size_t from, std::size_t to, playing_cost& out) {
  const code_table& t = codes_costs();
  std::uint64_t cycles = 0, frames = 0;
  for (std::size_t at = from; at < to; ++at) {
    cycles += t.cycles[codes[at]];
    frames += t.frames[codes[at]];
  }
  out.total += cycles;
  out.frame_count += frames;
}

// The player on a compressed stream, as the encoder made it, with the
// plain index of each code it plays.
class compressed_play {
 public:
  compressed_play(const std::vector<unsigned char>& s, frame_log& log) : s_(s), log_(log) {}

  // Plays from the first code to the end code; then, when the stream
  // loops, on from the loop word (plain code `loop`) to the end code again,
  // the frame of the first end and the loop's first codes being one.
  bool play(std::size_t loop_word, std::uint32_t loop) {
    if (!pass(header_size)) return false;
    if (loop_word == 0) {
      log_.stop(code_);
      return true;
    }
    log_.cycles += cost::end_loop;
    if (loop_word == header_size) {
      // The loop plays the first pass again, and costs what it did.
      log_.finish(code_);
      log_.twice();
      return true;
    }
    code_ = loop;
    if (!pass(loop_word)) return false;
    log_.finish(code_);
    return true;
  }

 private:
  struct level {
    std::size_t resume;
    unsigned left;
  };

  bool pass(std::size_t start) {
    pos_ = start;
    depth_ = 0;
    const std::size_t end = s_.size();
    const unsigned char* bytes = s_.data();
    for (std::size_t guard = 0; guard < end * 512 + 1024; ++guard) {
      unsigned left = depth_ > 0 ? left_ : 0;
      pos_ = log_.run(bytes, pos_, end, code_, left);
      if (depth_ > 0) left_ = left;
      if (pos_ >= end) return false;
      unsigned char c = s_[pos_];
      if (is_wait(c)) {
        wait(c);
      } else if (c == end_code) {
        return depth_ == 0;
      } else if (c == skip) {
        if (pos_ + 1 >= end) return false;
        log_.cycles += cost::skip;
        pos_ += 2 + s_[pos_ + 1];
      } else if (!reference(c)) {
        return false;
      }
    }
    return false;
  }

  // The wait that ends a pending reference: the player goes on in the
  // level below at the start of the next frame that reads, so its time is
  // that frame's.
  void wait(unsigned char c) {
    ++pos_;
    unsigned pop = 0;
    if (depth_ > 0) {
      if (--left_ == 0) {
        pop = depth_ == 2 ? cost::pop_inner : cost::pop_outer;
        --depth_;
        pos_ = levels_[depth_].resume;
        left_ = levels_[depth_].left;
      }
    }
    log_.close(code_++, c & 0x0F);
    log_.cycles += pop;
  }

  bool reference(unsigned char c) {
    const unsigned size = reference_size(c);
    if (pos_ + size > s_.size()) return false;
    const auto [waits, distance] = read_reference(&s_[pos_]);
    std::size_t after = pos_ + size;
    if (waits == 0 || distance > after || after - distance >= pos_) return false;
    log_.cycles += cost::read(size, waits);
    if (depth_ > 0 && waits >= left_) {
      log_.cycles += cost::to_the_end;
    } else {
      if (depth_ == most_pending) return false;
      log_.cycles += depth_ == 0 ? cost::push_outer : cost::push_inner;
      levels_[depth_] = {after, depth_ == 0 ? 0 : left_ - waits};
      ++depth_;
      left_ = waits;
    }
    pos_ = after - distance;
    return true;
  }

  const std::vector<unsigned char>& s_;
  frame_log& log_;
  std::size_t pos_ = 0;
  std::uint32_t code_ = 0;
  unsigned depth_ = 0, left_ = 0;
  level levels_[most_pending];
};

}  // namespace

playing_cost plain_cost(const unsigned char* codes, std::size_t count, std::uint32_t loop) {
  // The frame the end code is met in: a reading frame, the end code's time
  // in place of its closing wait's.
  playing_cost out;
  play_plain(codes, 0, count, out);
  out.total += cost::frame_reading + (loop == no_loop ? cost::end_stop : cost::end_loop);
  out.frame_count += 1;
  if (loop != no_loop) play_plain(codes, loop, count, out);
  return out;
}

bool compressed_cost(const std::vector<unsigned char>& s, std::uint32_t loop, std::uint32_t limit,
                     playing_cost& out) {
  out = playing_cost();
  if (s.size() < header_size + 1) return false;
  frame_log log(out, cost::frame_reading + cost::frame_extra, limit);
  return compressed_play(s, log).play(s[2] | s[3] << 8, loop);
}

}  // namespace sn7z
