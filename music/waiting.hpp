// Waiting for another thread of the walk in parts. Parts, slots and batches
// come about as fast as they are used, and waking a sleeping thread takes
// longer than that: a waiting thread looks a while first, letting others
// run, and only then sleeps.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

constexpr unsigned yielding_checks = 2000;

// Returns once ready() holds. Whoever makes it hold does so under guard and
// then notifies changed; ready() is also called without guard, so what it
// reads is atomic.
template <class Ready>
void wait_until(std::mutex& guard, std::condition_variable& changed, Ready ready) {
  for (unsigned check = 0; check < yielding_checks; ++check) {
    if (ready()) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> hold(guard);
  changed.wait(hold, ready);
}
