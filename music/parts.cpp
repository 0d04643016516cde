// A long command stream walked in parts by several threads at once, while
// the main thread takes the parts into the stream in order and writes them
// out.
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
// The parts' buffers are a few slots, one per part being walked or waiting
// to be taken, used again once their part is in the stream. The loop point
// is always where a part begins, so that the walk can meet it there as it
// does in one piece; the codes are held back until then, since the loop
// word comes first.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "notes.hpp"
#include "walk.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A short wait in a loop that checks what another processor does.
inline void pause_a_moment() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

constexpr std::size_t part_bytes = 128 * 1024;
constexpr std::size_t least_parallel_bytes = 8 * part_bytes;
constexpr unsigned most_threads = 16;
constexpr unsigned most_threads_asked = 64;
// Parts whose slots are kept, once the loop point is passed, until their
// codes are written in one go.
constexpr unsigned written_together = 16;
// Slots beyond one per thread and those kept for writing.
constexpr unsigned spare_slots = 2;
// Bytes at a part's start over which its walker marks its steps.
constexpr std::size_t mark_reach = 256;
// Codes a walk may store past the last one: the last command starts before
// its limit, and a run of PSG writes stores eight codes at a time.
constexpr std::size_t code_slack = 16 + psg_store_slack;

struct part {
  std::size_t begin = 0;
  std::size_t limit = 0;       // commands starting from here on are the next part's
  std::size_t stop = no_loop;  // the loop point, for the parts before it
};

struct step_mark {
  std::size_t at;     // where the step starts in the VGM data
  std::size_t codes;  // codes the part's walker had made before it
  std::size_t notes;  // bytes of notes it had made before it
};

// A part's buffers and what its walker made there: where it stopped, its
// codes and notes. Slot k takes parts k, k + slots, k + 2 * slots and so on,
// each once the part before it there is written or copied.
struct slot {
  std::mutex guard;
  std::condition_variable changed;
  // The last part walked there (set under guard).
  std::atomic<std::size_t> walked_part{SIZE_MAX};
  unsigned char* codes = nullptr;
  char* notes = nullptr;
  std::vector<step_mark> marks;
  std::size_t end = 0;
  std::size_t codes_length = 0;
  std::size_t notes_length = 0;
  bool ended = false;
  // Codes of the steps the main thread takes before meeting a mark.
  unsigned char meeting_codes[mark_reach + code_slack];
};

constexpr std::size_t codes_size = part_bytes + code_slack;
constexpr std::size_t notes_size = part_bytes + note_room_limit;

std::vector<part> parts;
std::vector<slot> slots;
byte_buffer slot_memory;  // all the slots' codes and notes

// The walker threads, each telling when it ends.
std::mutex live_guard;
std::condition_variable walker_ended;
unsigned live_walkers = 0;

std::atomic<std::size_t> next_part{0};  // the next part for a walker
std::atomic<bool> stopping{false};
// The parts before this one have their slots free; walkers waiting for a
// slot are woken together, once per batch written.
std::mutex freed_guard;
std::condition_variable parts_freed_moved;
std::atomic<std::size_t> parts_freed{0};
// Parts come in about as fast as they are taken and written: a thread
// waiting for one looks a while, letting others run, before it sleeps,
// since waking a thread takes longer.
constexpr unsigned quick_checks = 1000;
constexpr unsigned yielding_checks = 2000;

// The codes not yet written: copied and held back until the loop point is
// passed, or, when the sn7 file is the input file, until the walk is over.
// After that, the codes of up to written_together parts are written in one
// go, from their slots, once there are write_bytes of them or the writer
// has nothing else to do: by the writer thread, when there is one.
constexpr std::size_t write_bytes = 1 << 20;
bool writing = false;
bool writer_started = false;
byte_buffer held;
std::size_t held_size = 0;
std::size_t held_length = 0;
std::vector<sn7_piece> unwritten;
std::size_t unwritten_bytes = 0;
std::size_t first_unwritten_part = 0;


// A part's walker: from its first byte, marking its first steps, up to its
// limit, or to where its notes buffer is full.
void walk_part(const part& p, slot& s) {
  walker w;
  w.out = s.codes;
  w.notes = s.notes;
  w.notes_limit = w.notes + notes_size;
  s.marks.clear();
  std::size_t at = p.begin;
  while (at < p.limit && at < p.begin + mark_reach && !w.ended) {
    s.marks.push_back({at, static_cast<std::size_t>(w.out - s.codes),
                       static_cast<std::size_t>(w.notes - s.notes)});
    std::size_t next = walk_commands(at, at + 1, p.stop, w);
    if (next == at) break;  // no room for notes
    at = next;
  }
  if (!w.ended) at = walk_commands(at, p.limit, p.stop, w);
  s.end = at;
  s.ended = w.ended;
  s.codes_length = static_cast<std::size_t>(w.out - s.codes);
  s.notes_length = static_cast<std::size_t>(w.notes - s.notes);
}

// Part i may go into its slot once the part before it there is written or
// copied.
void wait_for_slot(std::size_t i) {
  auto slot_free = [i] { return stopping || i < parts_freed + slots.size(); };
  for (unsigned check = 0; check < yielding_checks; ++check) {
    if (slot_free()) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> hold(freed_guard);
  parts_freed_moved.wait(hold, slot_free);
}

// A walker: takes the parts in turn.
void walk_parts() {
  for (;;) {
    std::size_t i = next_part++;
    if (i >= parts.size()) break;
    wait_for_slot(i);
    if (stopping) break;
    slot& s = slots[i % slots.size()];
    walk_part(parts[i], s);
    {
      std::lock_guard<std::mutex> hold(s.guard);
      s.walked_part = i;
    }
    s.changed.notify_all();
  }
  // Told under the lock: once it is let go, this thread touches nothing
  // of the program's any more.
  std::lock_guard<std::mutex> hold(live_guard);
  --live_walkers;
  walker_ended.notify_all();
}

// A walker that cannot be started is done without.
bool start_walker() {
  {
    std::lock_guard<std::mutex> hold(live_guard);
    ++live_walkers;
  }
  try {
    std::thread(walk_parts).detach();
    return true;
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(live_guard);
    --live_walkers;
    walker_ended.notify_all();
    return false;
  }
}

// The parts' bounds: part_bytes each, the part with the loop point split
// there.
void lay_out_parts() {
  const command_stream& s = stream();
  std::vector<std::size_t> bounds;
  for (std::size_t at = s.start; at < s.end; at += part_bytes) bounds.push_back(at);
  if (s.loop_point != no_loop) bounds.push_back(s.loop_point);
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  bounds.push_back(s.end);
  parts.assign(bounds.size() - 1, part{});
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    parts[i].begin = bounds[i];
    parts[i].limit = bounds[i + 1];
    parts[i].stop = bounds[i + 1] <= s.loop_point ? s.loop_point : no_loop;
  }
}

void make_slots(unsigned thread_count) {
  slots = std::vector<slot>(std::min<std::size_t>(parts.size(), thread_count + written_together + spare_slots));
  // Plain pages: waiting for the kernel to put together huge pages for it
  // stalls walkers for milliseconds.
  slot_memory.reset(new unsigned char[slots.size() * (codes_size + notes_size)]);
  unsigned char* memory = slot_memory.get();
  for (slot& s : slots) {
    s.codes = memory;
    s.notes = reinterpret_cast<char*>(memory + codes_size);
    memory += codes_size + notes_size;
    s.marks.reserve(mark_reach);
  }
  next_part = 0;
  parts_freed = 0;
  stopping = false;
}

// Starts the walkers; false when not even the first can be started, and the
// main thread walks the parts itself.
bool start_walkers(unsigned thread_count) {
  bool any = false;
  for (unsigned k = 0; k < thread_count; ++k) any = start_walker() || any;
  return any;
}

// Ends the walkers, after the part each is walking.
void stop_walkers() {
  {
    std::lock_guard<std::mutex> hold(freed_guard);  // no walker between its check and its wait
    stopping = true;
  }
  parts_freed_moved.notify_all();
  std::unique_lock<std::mutex> hold(live_guard);
  walker_ended.wait(hold, [] { return live_walkers == 0; });
}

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

void wait_until_walked(slot& s, std::size_t i) {
  for (unsigned check = 0; check < quick_checks; ++check) {
    if (s.walked_part == i) return;
    pause_a_moment();
  }
  for (unsigned check = 0; check < yielding_checks; ++check) {
    if (s.walked_part == i) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> hold(s.guard);
  s.changed.wait(hold, [&s, i] { return s.walked_part == i; });
}

// The slots of the parts before end, free for the parts after them there.
void free_slots(std::size_t end) {
  {
    std::lock_guard<std::mutex> hold(freed_guard);
    parts_freed = end;
  }
  parts_freed_moved.notify_all();
}

void put_codes(const unsigned char* data, std::size_t length) {
  if (writing) {
    unwritten.push_back({data, length});
    unwritten_bytes += length;
    return;
  }
  grow_buffer(held, held_size, held_length, held_length + length);
  std::memcpy(held.get() + held_length, data, length);
  held_length += length;
}

// The parts before `end` are written: their slots are free.
void parts_written(std::size_t end) { free_slots(end); }

// Writes the unwritten codes, which end with those of the parts before
// end; the last time, the file is closed after them.
void write_unwritten(std::size_t end, bool last = false) {
  if (writer_started) {
    hand_to_writer(std::move(unwritten), end, last);
  } else {
    put_sn7_pieces(unwritten.data(), unwritten.size());
    if (last) close_sn7();
    parts_written(end);
  }
  unwritten.clear();
  unwritten_bytes = 0;
  first_unwritten_part = end;
}

// Part i taken into the stream: its slot is free once its codes are
// copied or written.
void part_taken(std::size_t i) {
  if (!writing) {
    parts_written(i + 1);
    first_unwritten_part = i + 1;
  } else if (unwritten_bytes >= write_bytes || i + 1 - first_unwritten_part >= written_together ||
             (writer_started && writer_idle())) {
    write_unwritten(i + 1);
  }
}

// Opens the sn7 file and writes the loop word and the codes held back, on
// the writer thread if it can be started.
void start_writing(const char* sn7_path) {
  std::vector<sn7_piece> first = {{stream_loop_word(), sizeof(std::uint16_t)}, {held.get(), held_length}};
  writer_started = start_writer(sn7_path, first, parts_written);
  if (!writer_started) {
    open_sn7(sn7_path);
    put_sn7_pieces(first.data(), first.size());
  }
  writing = true;
}

// The last codes and the end code, written where the codes held back are
// written now (no writer would start soon enough to be of use), else by
// the writer while the walkers end and the VGM data goes.
void finish_writing(const char* sn7_path, std::size_t end) {
  if (!writing) {
    open_sn7(sn7_path);
    const sn7_piece first[] = {{stream_loop_word(), sizeof(std::uint16_t)}, {held.get(), held_length}};
    put_sn7_pieces(first, 2);
    writing = true;
  }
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
  if (asked == nullptr || *asked < '1' || *asked > '9' || std::strlen(asked) > 2) return 0;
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
  if (write_early && loop_passed) start_writing(sn7_path);
  make_slots(thread_count);
  bool walkers = start_walkers(thread_count);
  std::size_t at = s.start;
  std::size_t codes = 0;
  bool ended = false;
  std::size_t i = 0;
  for (; i < parts.size() && !ended; ++i) {
    const part& p = parts[i];
    slot& place = slots[i % slots.size()];
    if (!loop_passed && p.begin == s.loop_point) {
      reach_loop_point(at, codes);
      loop_passed = true;
      if (write_early) start_writing(sn7_path);
    }
    if (walkers) {
      wait_until_walked(place, i);
    } else {
      wait_for_slot(i);
      walk_part(p, place);
    }
    at = take_part(p, place, at, ended, codes);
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
