/*
 * Runs queued tasks on a fixed set of threads: submit() appends under the mutex, work() takes from
 * the front, and wait() blocks until the task's done_ is set.
 */
#include "input/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace jkspecies {

WorkerThreads::WorkerThreads(std::size_t count) {
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerThreads::~WorkerThreads() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerThreads::submit(Task& task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    task.done_ = false;
    queue_.push_back(&task);
  }
  queued_.notify_one();
}

void WorkerThreads::wait(Task& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (threads_.empty()) {
    if (task.done_) return;
    queue_.erase(std::find(queue_.begin(), queue_.end(), &task));
    lock.unlock();
    task.run();
    task.done_ = true;
    return;
  }
  finished_.wait(lock, [&task] { return task.done_; });
}

void WorkerThreads::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Task* task = queue_.front();
    queue_.pop_front();
    // Unlocked while the task runs, so other threads can queue, take and finish tasks; done_ is
    // set after relocking, so a waiter cannot miss it between its check and its sleep.
    lock.unlock();
    task->run();
    lock.lock();
    task->done_ = true;
    // Waiters for different tasks share finished_, so waking just one could wake the wrong one.
    finished_.notify_all();
  }
}

}  // namespace jkspecies
