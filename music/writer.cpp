// Writing the sn7 file on a thread of its own while the walk goes on: the
// file is opened (and so emptied) there, and each batch of pieces handed
// over is written in turn, in the order handed over.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "parts.hpp"
#include "waiting.hpp"

namespace {

struct batch {
  std::vector<sn7_piece> pieces;
  std::size_t tag = 0;
  bool last = false;
};

bool writer_started = false;
std::mutex guard;
std::condition_variable handed_over;
std::condition_variable writer_ended;
std::deque<batch> batches;
std::atomic<bool> last_handed_over{false};
std::atomic<bool> writer_running{false};  // set under guard
// Batches handed over and not yet written (set under guard); while the
// writer waits, those in batches.
std::atomic<std::size_t> batches_unwritten{0};
void (*batch_written)(std::size_t tag) = nullptr;

// Writes the batches until the last one, or until told there are no more.
void write_all_batches() {
  for (;;) {
    wait_until(guard, handed_over, [] { return batches_unwritten != 0 || last_handed_over; });
    batch next;
    {
      std::lock_guard<std::mutex> hold(guard);
      if (batches.empty()) return;
      next = std::move(batches.front());
      batches.pop_front();
    }
    put_sn7_pieces(next.pieces.data(), next.pieces.size());
    if (next.last) close_sn7();
    batch_written(next.tag);
    {
      std::lock_guard<std::mutex> hold(guard);
      --batches_unwritten;
    }
    if (next.last) return;
  }
}

void write_batches(const char* sn7_path, std::vector<sn7_piece> first) {
  open_sn7(sn7_path);
  put_sn7_pieces(first.data(), first.size());
  write_all_batches();
  // Told under the lock: once it is let go, this thread touches nothing of
  // the program's any more.
  std::lock_guard<std::mutex> hold(guard);
  writer_running = false;
  writer_ended.notify_all();
}

}  // namespace

bool start_writer(const char* sn7_path, const std::vector<sn7_piece>& first,
                  void (*written)(std::size_t tag)) {
  batch_written = written;
  last_handed_over = false;
  batches_unwritten = 0;
  writer_running = true;
  try {
    std::thread(write_batches, sn7_path, first).detach();
  } catch (const std::system_error&) {
    writer_running = false;
    return false;
  }
  writer_started = true;
  return true;
}

bool writer_idle() { return batches_unwritten == 0; }

void hand_to_writer(std::vector<sn7_piece> pieces, std::size_t tag, bool last) {
  {
    std::lock_guard<std::mutex> hold(guard);
    batches.push_back({std::move(pieces), tag, last});
    ++batches_unwritten;
  }
  handed_over.notify_one();
}

void stop_writer() {
  if (!writer_started) return;
  writer_started = false;
  {
    std::lock_guard<std::mutex> hold(guard);
    last_handed_over = true;
  }
  handed_over.notify_one();
  wait_until(guard, writer_ended, [] { return !writer_running; });
  // The writer tells it is done under the lock, and touches nothing once it
  // lets go of it: taking it here makes sure it has.
  std::lock_guard<std::mutex> hold(guard);
}
