// Work shared among a few threads: the core is pure, so data sets may be
// read and estimated on several at once; the results do not depend on how
// many. Nothing of R's may be called from the work.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::r {

// The most threads a call runs on, as the program has at most eight workers.
inline constexpr unsigned kMostThreads = 8;

// The threads for `units` units of work (cells read, data sets estimated):
// one for small calls, at most eight (as the program has at most eight
// workers), and never more than the CPUs the process may use.
inline unsigned threadsFor(std::size_t units, std::size_t unitsPerThread) {
  const std::size_t wanted = std::min<std::size_t>(units / unitsPerThread, kMostThreads);
  return static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, availableCpus()));
}

// Calls task(i, thread) for i = 0 .. tasks - 1 on `threads` threads, this one
// among them (thread 0), each thread taking every threads-th task (those of
// a thread that cannot be made, here), and rethrows the first exception a
// task threw.
template <class Task>
void forEachTask(std::size_t tasks, unsigned threads, const Task& task) {
  if (threads <= 1 || tasks <= 1) {
    for (std::size_t i = 0; i < tasks; ++i) task(i, 0U);
    return;
  }
  std::vector<std::exception_ptr> failures(threads);
  const auto work = [&](unsigned thread) {
    try {
      for (std::size_t i = thread; i < tasks; i += threads) task(i, thread);
    } catch (...) {
      failures[thread] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (unsigned thread = 1; thread < threads; ++thread) helpers.emplace_back(work, thread);
  } catch (...) {
    // No thread to be had: the ones started end, and the rest is done here.
    for (std::thread& helper : helpers) helper.join();
    for (std::size_t i = 0; i < tasks; ++i) {
      if (i % threads >= helpers.size() + 1) task(i, 0U);
    }
    helpers.clear();
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace jkspecies::r
