// A long command stream walked in parts at once, each on a thread of its
// own, the first one by the main thread.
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
// it there as it does in one piece.
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "notes.hpp"
#include "walk.hpp"

namespace {

constexpr std::size_t least_part_bytes = 256 * 1024;
constexpr unsigned most_parts = 16;
constexpr unsigned most_threads_asked = 64;
// Bytes at a part's start over which its walker marks its steps.
constexpr std::size_t mark_reach = 256;
// Codes a walk may store past the last one: the last command starts before
// its limit, and a run of PSG writes stores eight codes at a time.
constexpr std::size_t code_slack = 16 + psg_store_slack;

struct step_mark {
  std::size_t at;     // where the step starts in the VGM data
  std::size_t codes;  // codes the part's walker had made before it
  std::size_t notes;  // bytes of notes it had made before it
};

struct part {
  std::size_t begin = 0;
  std::size_t limit = 0;      // commands starting from here on are the next part's
  std::size_t stop = no_loop; // the loop point, for the parts before it
  byte_buffer codes;
  byte_buffer notes;
  std::size_t notes_size = 0;
  std::vector<step_mark> marks;
  // What the part's walker did: where it stopped, and what it made.
  std::size_t end = 0;
  std::size_t codes_length = 0;
  std::size_t notes_length = 0;
  bool ended = false;
  // Codes of the steps the main thread takes before meeting a mark.
  unsigned char meeting_codes[mark_reach + code_slack];
  std::thread thread;
};

std::vector<part> parts;

// The walker of a part: from its first byte, marking its first steps, up
// to its limit, or to where its notes buffer is full.
void walk_part(part& p) {
  walker w;
  w.out = p.codes.get();
  w.notes = reinterpret_cast<char*>(p.notes.get());
  w.notes_limit = w.notes + p.notes_size;
  std::size_t at = p.begin;
  while (at < p.limit && at < p.begin + mark_reach && !w.ended) {
    p.marks.push_back({at, static_cast<std::size_t>(w.out - p.codes.get()),
                       static_cast<std::size_t>(w.notes - reinterpret_cast<char*>(p.notes.get()))});
    std::size_t next = walk_commands(at, at + 1, p.stop, w);
    if (next == at) break;  // no room for notes
    at = next;
  }
  if (!w.ended) at = walk_commands(at, p.limit, p.stop, w);
  p.end = at;
  p.ended = w.ended;
  p.codes_length = static_cast<std::size_t>(w.out - p.codes.get());
  p.notes_length = static_cast<std::size_t>(w.notes - reinterpret_cast<char*>(p.notes.get()));
}

// The parts' bounds: count parts of about the same size, the part with the
// loop point split there.
void lay_out_parts(unsigned count) {
  const command_stream& s = stream();
  std::vector<std::size_t> bounds;
  for (unsigned i = 0; i < count; ++i) bounds.push_back(s.start + (s.end - s.start) / count * i);
  if (s.loop_point != no_loop) bounds.push_back(s.loop_point);
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  bounds.push_back(s.end);
  parts = std::vector<part>(bounds.size() - 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    parts[i].begin = bounds[i];
    parts[i].limit = bounds[i + 1];
    parts[i].stop = bounds[i + 1] <= s.loop_point ? s.loop_point : no_loop;
  }
}

// Buffers for every part, then, when the stream is walked by more than one
// thread, a thread for each part but the first. A thread that cannot be
// started leaves its part to the main thread.
void start_walkers(bool threads) {
  for (part& p : parts) {
    p.codes.reset(new unsigned char[p.limit - p.begin + code_slack]);
    if (&p == &parts.front() || !threads) continue;
    p.notes_size = p.limit - p.begin + note_room_limit;
    p.notes.reset(new unsigned char[p.notes_size]);
    p.marks.reserve(mark_reach);
  }
  for (std::size_t i = 1; i < parts.size() && threads; ++i) {
    try {
      parts[i].thread = std::thread(walk_part, std::ref(parts[i]));
    } catch (const std::system_error&) {
      // No marks: the main thread walks the part.
    }
  }
}

void wait_for_walkers() {
  for (part& p : parts) {
    if (p.thread.joinable()) p.thread.join();
  }
}

// Steps from `at` until a step of the part's walker starts there too;
// returns that mark, or nullptr when the walk leaves the marked bytes, the
// part, or the sound data first. The steps' codes go to the part's
// meeting codes, their notes to the console.
const step_mark* meet_walker(part& p, std::size_t& at, walker& w) {
  auto mark = p.marks.cbegin();
  for (;;) {
    mark = std::find_if(mark, p.marks.cend(), [at](const step_mark& m) { return m.at >= at; });
    if (mark == p.marks.cend() || at >= p.limit || w.ended) return nullptr;
    if (mark->at == at) return &*mark;
    at = walk_commands(at, at + 1, p.stop, w);
  }
}

// Takes the part into the stream, the walk of what comes before it having
// reached `at`: its codes go to pieces (codes counts them), its notes to
// the console. Returns where the walk goes on.
std::size_t take_part(part& p, std::size_t at, bool& ended, std::vector<sn7_piece>& pieces,
                      std::size_t& codes) {
  if (p.thread.joinable()) p.thread.join();
  if (at >= p.limit) return at;
  walker w;
  w.out = p.meeting_codes;
  const step_mark* mark = meet_walker(p, at, w);
  auto met = static_cast<std::size_t>(w.out - p.meeting_codes);
  pieces.push_back({p.meeting_codes, met});
  codes += met;
  // Past the mark, the walker's codes and notes, then the rest of the
  // part's walk, if it stopped early; without a mark, the whole part.
  unsigned char* from = p.codes.get();
  if (mark != nullptr) {
    from += mark->codes;
    print_notes(reinterpret_cast<const char*>(p.notes.get()) + mark->notes, p.notes_length - mark->notes);
    at = p.end;
    w.ended = p.ended;
    w.out = p.codes.get() + p.codes_length;
  } else {
    w.out = from;
  }
  if (!w.ended) at = walk_commands(at, p.limit, p.stop, w);
  auto taken = static_cast<std::size_t>(w.out - from);
  pieces.push_back({from, taken});
  codes += taken;
  ended = w.ended;
  return at;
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

unsigned part_count(std::size_t stream_bytes) {
  unsigned threads = threads_asked();
  if (threads == 0) threads = std::min(processors(), most_parts);
  std::size_t by_size = std::max<std::size_t>(1, stream_bytes / least_part_bytes);
  return static_cast<unsigned>(std::min<std::size_t>(threads, by_size));
}

std::size_t walk_in_parts(unsigned count, std::vector<sn7_piece>& pieces) {
  lay_out_parts(count);
  start_walkers(count > 1);
  const command_stream& s = stream();
  std::size_t at = s.start;
  std::size_t codes = 0;
  bool ended = false;
  for (part& p : parts) {
    if (ended) break;
    if (p.begin == s.loop_point && at == s.loop_point) {
      // A loop point out of the loop word's reach ends the run: the
      // walkers end first.
      if (sizeof(std::uint16_t) + codes > 0xFFFF) wait_for_walkers();
      meet_loop_point(sizeof(std::uint16_t) + codes);
    }
    at = take_part(p, at, ended, pieces, codes);
  }
  wait_for_walkers();
  return codes;
}
