// Writing the sn7 file on a thread of its own while the walk goes on: the
// file is opened (and so emptied) there, and each batch of pieces handed
// over is written in turn, in the order handed over.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "walk.hpp"

namespace {

struct batch {
  std::vector<sn7_piece> pieces;
  std::size_t tag = 0;
};

std::thread writer;
std::mutex guard;
std::condition_variable handed_over;
std::deque<batch> batches;
bool last_handed_over = false;
void (*batch_written)(std::size_t tag) = nullptr;

void write_batches(const char* sn7_path, std::vector<sn7_piece> first) {
  open_sn7(sn7_path);
  put_sn7_pieces(first.data(), first.size());
  for (;;) {
    batch next;
    {
      std::unique_lock<std::mutex> hold(guard);
      handed_over.wait(hold, [] { return !batches.empty() || last_handed_over; });
      if (batches.empty()) return;
      next = std::move(batches.front());
      batches.pop_front();
    }
    put_sn7_pieces(next.pieces.data(), next.pieces.size());
    batch_written(next.tag);
  }
}

}  // namespace

bool start_writer(const char* sn7_path, const std::vector<sn7_piece>& first,
                  void (*written)(std::size_t tag)) {
  batch_written = written;
  last_handed_over = false;
  try {
    writer = std::thread(write_batches, sn7_path, first);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void hand_to_writer(std::vector<sn7_piece> pieces, std::size_t tag) {
  {
    std::lock_guard<std::mutex> hold(guard);
    batches.push_back({std::move(pieces), tag});
  }
  handed_over.notify_one();
}

void stop_writer() {
  if (!writer.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(guard);
    last_handed_over = true;
  }
  handed_over.notify_one();
  writer.join();
}
