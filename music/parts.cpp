// A long command stream walked in parts by several threads at once, while
// the main thread takes the parts into the stream in order and a writer
// thread writes them out.
//
// A part's walker starts on the part's first byte as if a command started
// there, which it may not: that byte may be an operand, or inside a data
// block. So the walker marks where each of its steps in the part's first
// mark_reach bytes starts. When the walk of the stream before the part ends
// on a command in it, the main thread goes on from there step by step until
// it reaches a step the walker marked: the codes and notes of a command
// depend only on where it starts, so from there on the walker's codes and
// notes are the stream's. VGM commands are short, and the two walks meet
// within a few bytes. When they do not meet there (a data block, say), the
// main thread walks the part itself, so the result is always that of one
// walk from the stream's start.
//
// The loop point is always where a part begins, so that the walk can meet
// it there as it does in one piece; the codes are held back until then,
// since the loop word comes first.
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "parts.hpp"

namespace {

constexpr std::size_t least_parallel_bytes = 1 << 20;
constexpr unsigned most_threads = 16;
constexpr unsigned most_threads_asked = 64;

// The codes not yet written: copied and held back until the loop point is
// passed, or, when the sn7 file is the input file, until the walk is over.
// After that, the codes of up to written_together parts are written in one
// go, from their slots, once there are write_bytes of them or the writer
// has nothing else to do: by the writer thread, when there is one.
constexpr std::size_t write_bytes = 1 << 20;
constexpr unsigned written_together = 16;
// Slots beyond one per walker and those kept for writing.
constexpr unsigned spare_slots = 2;
bool writing = false;
bool writer_started = false;
byte_buffer held;
std::size_t held_size = 0;
std::size_t held_length = 0;
std::vector<sn7_piece> unwritten;
std::size_t unwritten_bytes = 0;
std::size_t first_unwritten_part = 0;

// Stops the writer and the walkers however the walk in parts is left.
struct walkers_stopper {
  walkers_stopper() = default;
  walkers_stopper(const walkers_stopper&) = delete;
  walkers_stopper& operator=(const walkers_stopper&) = delete;
  ~walkers_stopper() {
    stop_writer();
    stop_walkers();
  }
};

void put_codes(const unsigned char* data, std::size_t length) {
  if (length == 0) return;
  if (writing) {
    unwritten.push_back({data, length});
    unwritten_bytes += length;
    return;
  }
  grow_buffer(held, held_size, held_length, held_length + length);
  std::memcpy(held.get() + held_length, data, length);
  held_length += length;
}

// Writes the unwritten codes, which end with those of the parts before
// end; the last time, the file is closed after them.
void write_unwritten(std::size_t end, bool last = false) {
  if (writer_started) {
    hand_to_writer(std::move(unwritten), end, last);
  } else {
    put_sn7_pieces(unwritten.data(), unwritten.size());
    if (last) close_sn7();
    free_slots(end);
  }
  unwritten.clear();
  unwritten_bytes = 0;
  first_unwritten_part = end;
}

// Part i taken into the stream: its slot is free once its codes are
// copied or written.
void part_taken(std::size_t i) {
  if (!writing) {
    free_slots(i + 1);
    first_unwritten_part = i + 1;
  } else if (unwritten_bytes >= write_bytes || i + 1 - first_unwritten_part >= written_together ||
             (writer_started && writer_idle())) {
    write_unwritten(i + 1);
  }
}

// Opens the sn7 file and writes the loop word and the codes held back: on
// the writer thread when with_writer and it can be started, else here and
// now.
void start_writing(const char* sn7_path, bool with_writer) {
  std::vector<sn7_piece> first = {{stream_loop_word(), sizeof(std::uint16_t)}, {held.get(), held_length}};
  writer_started = with_writer && start_writer(sn7_path, first, free_slots);
  if (!writer_started) {
    open_sn7(sn7_path);
    put_sn7_pieces(first.data(), first.size());
  }
  writing = true;
}

// The last codes and the end code, written by the writer when there is
// one; codes held back to the end are written here and now (a writer
// started now would be of no use).
void finish_writing(const char* sn7_path, std::size_t end) {
  if (!writing) start_writing(sn7_path, false);
  unwritten.push_back({end_code, sizeof end_code});
  write_unwritten(end, true);
}

// Steps from `at` until a step of the part's walker starts there too;
// returns that mark, or nullptr when the walk leaves the marked bytes, the
// part, or the sound data first. The steps' codes go to the slot's meeting
// codes, their notes to the console.
const step_mark* meet_walker(const part& p, slot& s, std::size_t& at, walker& w) {
  auto mark = s.marks.cbegin();
  for (;;) {
    mark = std::find_if(mark, s.marks.cend(), [at](const step_mark& m) { return m.at >= at; });
    if (mark == s.marks.cend() || at >= p.limit || w.ended) return nullptr;
    if (mark->at == at) return &*mark;
    at = walk_commands(at, at + 1, p.stop, w);
  }
}

// Takes the part into the stream, the walk of what comes before it having
// reached `at`: its codes go out (codes counts them), its notes to the
// console. Returns where the walk goes on.
std::size_t take_part(const part& p, slot& s, std::size_t at, bool& ended, std::size_t& codes) {
  if (at >= p.limit) return at;
  walker w;
  w.out = s.meeting_codes;
  const step_mark* mark = meet_walker(p, s, at, w);
  auto met = static_cast<std::size_t>(w.out - s.meeting_codes);
  put_codes(s.meeting_codes, met);
  codes += met;
  // Past the mark, the walker's codes and notes, then the rest of the
  // part's walk if it stopped early; without a mark, the whole part.
  unsigned char* from = s.codes;
  if (mark != nullptr) {
    from += mark->codes;
    print_notes(s.notes + mark->notes, s.notes_length - mark->notes);
    at = s.end;
    w.ended = s.ended;
    w.out = s.codes + s.codes_length;
  } else {
    w.out = from;
  }
  if (!w.ended) at = walk_commands(at, p.limit, p.stop, w);
  auto taken = static_cast<std::size_t>(w.out - from);
  put_codes(from, taken);
  codes += taken;
  ended = w.ended;
  return at;
}

// The loop point, where a part begins: met if the walk is there. A loop
// word that cannot hold it ends the run, the walkers first.
void reach_loop_point(std::size_t at, std::size_t codes) {
  if (at != stream().loop_point) return;
  std::size_t offset = sizeof(std::uint16_t) + codes;
  if (offset > 0xFFFF) stop_walkers();
  meet_loop_point(offset);
}

// The processors this program may run on.
unsigned processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// TUNEPRESS_THREADS, when it holds a number from 1 to 64; else 0.
unsigned threads_asked() {
  const char* asked = std::getenv("TUNEPRESS_THREADS");
  if (asked == nullptr || *asked < '1' || *asked > '9') return 0;
  char* end = nullptr;
  unsigned long count = std::strtoul(asked, &end, 10);
  if (*end != '\0' || count > most_threads_asked) return 0;
  return static_cast<unsigned>(count);
}

}  // namespace

unsigned walker_threads(std::size_t stream_bytes) {
  unsigned count = threads_asked();
  if (count == 0) count = std::min(processors(), most_threads);
  return count < 2 || stream_bytes < least_parallel_bytes ? 0 : count;
}

std::size_t walk_in_parts(unsigned thread_count, const char* sn7_path) {
  const command_stream& s = stream();
  lay_out_parts();
  writing = false;
  writer_started = false;
  held_length = 0;
  unwritten.clear();
  unwritten_bytes = 0;
  first_unwritten_part = 0;
  walkers_stopper stopper;
  // The loop word is known from the start when there is no loop point, or
  // when it is on the first command; else once the walk reaches it. The
  // writer starts first: emptying an earlier sn7 file may take a while.
  bool write_early = !sn7_may_be_input(sn7_path);
  bool loop_passed = s.loop_point == no_loop || s.loop_point == s.start;
  if (s.loop_point == s.start) reach_loop_point(s.start, 0);
  if (write_early && loop_passed) start_writing(sn7_path, true);
  make_slots(thread_count, written_together + spare_slots);
  bool walkers = start_walkers(thread_count);
  std::size_t at = s.start;
  std::size_t codes = 0;
  bool ended = false;
  std::size_t i = 0;
  for (; i < part_count() && !ended; ++i) {
    const part& p = part_at(i);
    if (!loop_passed && p.begin == s.loop_point) {
      reach_loop_point(at, codes);
      loop_passed = true;
      if (write_early) start_writing(sn7_path, true);
    }
    if (walkers) {
      wait_until_walked(i);
    } else {
      walk_here(i);
    }
    at = take_part(p, slot_of(i), at, ended, codes);
    part_taken(i);
  }
  // The sn7 file may be the input: no walker may be reading it once it is
  // emptied. Else the writer finishes while the walkers end.
  if (!writing) stop_walkers();
  finish_writing(sn7_path, i);
  stop_walkers();
  stop_writer();
  return codes;
}
