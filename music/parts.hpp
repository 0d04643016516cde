// The parts a long command stream is walked in, their slots, and the
// walker threads that walk them side by side (walkers.cpp); the writer
// thread that writes them out (writer.cpp).
//
// The parts' buffers are a few slots, one per part being walked or waiting
// to be taken into the stream, used again once their part is written or
// copied: slot k takes parts k, k + slots, k + 2 * slots and so on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "walk.hpp"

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
// codes and notes, and where its first steps started.
struct slot {
  std::mutex guard;
  std::condition_variable changed;
  std::atomic<std::size_t> walked_part{SIZE_MAX};  // set under guard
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

// Lays out the stream's parts: part_bytes each, the part with the loop
// point split there, so that a part begins on it.
void lay_out_parts();
std::size_t part_count();
const part& part_at(std::size_t i);
slot& slot_of(std::size_t i);

// Slots for that many walker threads and kept parts besides.
void make_slots(unsigned threads, unsigned kept);

// Starts the walkers; false when not even one can be started, and the main
// thread walks the parts itself with walk_here.
bool start_walkers(unsigned threads);
// Ends the walkers, after the part each is walking.
void stop_walkers();

void wait_until_walked(std::size_t i);
void walk_here(std::size_t i);
// The slots of the parts before end are free for the parts after them.
void free_slots(std::size_t end);

// Writing the sn7 file on a thread of its own (writer.cpp). start_writer
// starts it: it opens the file and writes the first pieces, then each batch
// handed over in turn, and calls written with the batch's tag after writing
// it; it closes the file after the last batch. False when no thread can be
// started. stop_writer returns once all batches handed over are written.
bool start_writer(const char* sn7_path, const std::vector<sn7_piece>& first,
                  void (*written)(std::size_t tag));
void hand_to_writer(std::vector<sn7_piece> pieces, std::size_t tag, bool last);
// Whether the writer has written all it was handed.
bool writer_idle();
void stop_writer();
