/*
 * Checks that submitted tasks run exactly once, on another thread when there are workers and
 * inside wait() when there are none. A small task records its run count and thread for both tests.
 */
#include "input/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace jkspecies {
namespace {

class Counting final : public WorkerThreads::Task {
 public:
  void run() noexcept override {
    ++runs;
    thread = std::this_thread::get_id();
  }
  std::atomic<int> runs = 0;
  // Not atomic, unlike `runs`: it is read after wait() returns, which must make the worker's write
  // visible.
  std::thread::id thread;
};

TEST(WorkerThreadsTest, RunsEveryTaskOnceWhicheverWaitComesFirst) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{4}}) {
    WorkerThreads workers(count);
    EXPECT_EQ(workers.size(), count);
    std::vector<Counting> tasks(50);
    for (Counting& task : tasks) workers.submit(task);
    // Waits in reverse order of submission, from index 49 down to 0.
    for (std::size_t i = tasks.size(); i-- > 0;) workers.wait(tasks[i]);
    for (const Counting& task : tasks) {
      EXPECT_EQ(task.runs, 1);
      EXPECT_NE(task.thread, std::this_thread::get_id());
    }
  }
}

TEST(WorkerThreadsTest, WithoutThreadsATaskRunsOnTheThreadThatWaitsForIt) {
  WorkerThreads workers(0);
  EXPECT_EQ(workers.size(), 0u);
  Counting first;
  Counting second;
  workers.submit(first);
  workers.submit(second);
  // Without workers, submitting runs nothing; waiting for the second task leaves the first
  // untouched, and a repeated wait does not run it again.
  EXPECT_EQ(second.runs, 0);
  workers.wait(second);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(second.thread, std::this_thread::get_id());
  EXPECT_EQ(first.runs, 0);
  workers.wait(first);
  workers.wait(first);
  EXPECT_EQ(first.runs, 1);
}

}  // namespace
}  // namespace jkspecies
