// A byte sink that writes in the background: the buffers handed over go to one
// writer thread, which writes them to the sink below in the order given, while
// the program goes on filling the next. A small ring of buffers bounds what is
// held; when every one is waiting to be written, a hand-over waits for one.
//
// The first write that fails ends the writing: nothing after it is written,
// and the failure is thrown once, at the next hand-over, write or drain; later
// calls deliver nothing and throw nothing, so that the one diagnostic is the
// only trace of it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console_io/byte_stream.h"

namespace jkspecies {

class BackgroundSink : public ByteSink {
 public:
  // Writes to `target` from a thread of its own, with `buffers` buffers of
  // `capacity` bytes in all (the one being filled among them), at least 2.
  BackgroundSink(ByteSink& target, std::size_t capacity, std::size_t buffers);
  // Writes what is still waiting, then ends the thread; a failure then is lost
  // (drain() reports it).
  ~BackgroundSink() override;
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;

  // A copy of `bytes`, handed over like a buffer.
  void write(std::span<const char> bytes) override;
  void handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity, std::size_t count) override;
  void drain() override;

 private:
  struct Pending {
    std::unique_ptr<char[]> buffer;
    std::size_t count;
  };

  void writeInTurn();
  // Under the lock: throws the failure once, if there is one to report.
  void reportFailure(std::unique_lock<std::mutex>& lock);
  // Under the lock: a free buffer, waiting for one if need be.
  std::unique_ptr<char[]> freeBuffer(std::unique_lock<std::mutex>& lock);

  ByteSink& target_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> pending_;
  std::vector<std::unique_ptr<char[]>> free_;
  bool writing_ = false;  // a buffer is out of the queue, being written
  bool stopping_ = false;
  std::exception_ptr failure_;
  bool failureReported_ = false;
  std::thread writer_;
};

}  // namespace jkspecies
