// Walker threads: each takes the next part, waits for its slot to be free,
// walks it there and tells the main thread. A part's walker starts on the
// part's first byte as if a command started there, and marks where each of
// its steps in the first mark_reach bytes starts (see parts.cpp).
#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "notes.hpp"
#include "parts.hpp"
#include "waiting.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t part_bytes = 128 * 1024;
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

// The main thread, waiting for the next part, looks at it this often before
// it lets others run.
constexpr unsigned quick_checks = 1000;

// A short wait in a loop that checks what another processor does.
inline void pause_a_moment() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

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
  wait_until(freed_guard, parts_freed_moved, [i] { return stopping || i < parts_freed + slots.size(); });
}

void walk_parts() {
  for (;;) {
    std::size_t i = next_part++;
    if (i >= parts.size()) break;
    wait_for_slot(i);
    if (stopping) break;
    slot& s = slot_of(i);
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

}  // namespace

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

std::size_t part_count() { return parts.size(); }

const part& part_at(std::size_t i) { return parts[i]; }

slot& slot_of(std::size_t i) { return slots[i % slots.size()]; }

void make_slots(unsigned threads, unsigned kept) {
  slots = std::vector<slot>(std::min<std::size_t>(parts.size(), threads + kept));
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

bool start_walkers(unsigned threads) {
  bool any = false;
  for (unsigned k = 0; k < threads; ++k) any = start_walker() || any;
  return any;
}

void stop_walkers() {
  {
    std::lock_guard<std::mutex> hold(freed_guard);  // no walker between its check and its wait
    stopping = true;
  }
  parts_freed_moved.notify_all();
  std::unique_lock<std::mutex> hold(live_guard);
  walker_ended.wait(hold, [] { return live_walkers == 0; });
}

void wait_until_walked(std::size_t i) {
  slot& s = slot_of(i);
  for (unsigned check = 0; check < quick_checks; ++check) {
    if (s.walked_part == i) return;
    pause_a_moment();
  }
  wait_until(s.guard, s.changed, [&s, i] { return s.walked_part == i; });
}

void walk_here(std::size_t i) {
  wait_for_slot(i);
  walk_part(parts[i], slot_of(i));
}

void free_slots(std::size_t end) {
  {
    std::lock_guard<std::mutex> hold(freed_guard);
    parts_freed = end;
  }
  parts_freed_moved.notify_all();
}
