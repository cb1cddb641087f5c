// A few threads that run tasks for the table reader, each task on whichever
// thread is free, taken in the order given. As many threads as asked for are
// started where the system lets them be made; where one cannot be
// (std::system_error), there are fewer, and with none at all each task runs
// on the thread that waits for it, in turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace jkspecies {

class WorkerThreads {
 public:
  class Task {
   public:
    virtual ~Task() = default;
    // Runs on a worker thread (or the waiting one); must not throw.
    virtual void run() noexcept = 0;

   private:
    friend class WorkerThreads;
    bool done_ = false;
  };

  // Starts up to `count` threads.
  explicit WorkerThreads(std::size_t count);
  // Lets the threads end their tasks under way and joins them; tasks given
  // and not begun are not run. Every task given must outlive the pool or
  // have been waited for.
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // How many threads run.
  std::size_t size() const { return threads_.size(); }

  // Queues `task`, which must not be queued already.
  void submit(Task& task);
  // Returns once `task` has run; with no thread, runs it here first.
  void wait(Task& task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<Task*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace jkspecies
