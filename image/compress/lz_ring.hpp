// A double-ended queue of small values in one growing ring buffer (no
// allocation per element, unlike std::deque's blocks): the parsers keep
// queues of candidate copies in it.
#pragma once

#include <cstddef>
#include <vector>

namespace lz {

template <typename T>
class Ring {
 public:
  bool empty() const { return head_ == tail_; }
  size_t size() const { return tail_ - head_; }
  T& front() { return buf_[head_ & mask_]; }
  T& back() { return buf_[(tail_ - 1) & mask_]; }
  void popFront() { ++head_; }
  void popBack() { --tail_; }
  void clear() { head_ = tail_ = 0; }

  void pushBack(const T& v) {
    if (size() == buf_.size()) grow();
    buf_[tail_++ & mask_] = v;
  }

 private:
  void grow() {
    std::vector<T> bigger(buf_.empty() ? 16 : buf_.size() * 2);
    for (size_t k = 0; k < size(); ++k) bigger[k] = buf_[(head_ + k) & mask_];
    tail_ = size();
    head_ = 0;
    buf_.swap(bigger);
    mask_ = buf_.size() - 1;
  }

  std::vector<T> buf_;
  size_t mask_ = 0, head_ = 0, tail_ = 0;
};

}  // namespace lz
