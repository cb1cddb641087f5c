/*
 * Passes filled buffers through a queue to one writer thread and takes them back through a free
 * list. One mutex guards the queue, the list and the flags, and one condition variable signals
 * every change to them. Buffers circulate and are not allocated again, so a caller that outruns
 * the target waits in freeBuffer.
 */
#include "console_io/background_sink.h"

#include <algorithm>
#include <cstring>

namespace jkspecies {

BackgroundSink::BackgroundSink(ByteSink& target, std::size_t capacity, std::size_t buffers)
    : target_(target), capacity_(capacity) {
  // The caller fills one; the others wait here, free or to be written.
  for (std::size_t i = 1; i < std::max<std::size_t>(buffers, 2); ++i) {
    free_.push_back(std::make_unique_for_overwrite<char[]>(capacity));
  }
  // Started last, once the free list is filled.
  writer_ = std::thread([this] { writeInTurn(); });
}

BackgroundSink::~BackgroundSink() {
  {
    // Set under the lock, so the writer cannot miss it between testing its condition and going to
    // sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void BackgroundSink::writeInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, with everything written
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    if (!failure_) {
      writing_ = true;
      // The target is written without the lock, so that callers can queue buffers meanwhile.
      lock.unlock();
      std::exception_ptr failure;
      try {
        target_.write({next.buffer.get(), next.count});
      } catch (const OutputError&) {
        failure = std::current_exception();
      }
      lock.lock();
      writing_ = false;
      if (failure) failure_ = failure;
    }
    // After a failure, what waits is dropped: nothing more goes out.
    free_.push_back(std::move(next.buffer));
    changed_.notify_all();
  }
}

void BackgroundSink::reportFailure(std::unique_lock<std::mutex>&) {
  if (failure_ && !failureReported_) {
    failureReported_ = true;
    std::rethrow_exception(failure_);
  }
}

std::unique_ptr<char[]> BackgroundSink::freeBuffer(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !free_.empty(); });
  std::unique_ptr<char[]> buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

void BackgroundSink::handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity,
                              std::size_t count) {
  if (capacity != capacity_) {
    // A buffer of another size cannot join the ring: its bytes are copied.
    write({buffer.get(), count});
    return;
  }
  std::unique_lock lock(mutex_);
  // Before the buffer is moved from, so a throw leaves the caller holding it.
  reportFailure(lock);
  if (failure_ || count == 0) return;  // a failure reported: nothing more goes out
  pending_.push_back({std::move(buffer), count});
  changed_.notify_all();
  // The queued buffer itself may be the one that comes back, once written.
  buffer = freeBuffer(lock);
}

void BackgroundSink::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    std::unique_lock lock(mutex_);
    reportFailure(lock);
    if (failure_) return;
    std::unique_ptr<char[]> buffer = freeBuffer(lock);
    // With a capacity of 4, 10 bytes go out as 4, 4 and 2.
    const std::size_t count = std::min(bytes.size(), capacity_);
    std::memcpy(buffer.get(), bytes.data(), count);
    pending_.push_back({std::move(buffer), count});
    changed_.notify_all();
    bytes = bytes.subspan(count);
  }
}

void BackgroundSink::drain() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last buffer leaves it before its bytes are written.
  changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
  reportFailure(lock);
}

}  // namespace jkspecies
