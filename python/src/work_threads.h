// Work done without the GIL, a piece at a time, on a few threads: the core is
// pure, so data sets (and the lines of a table) may be read and estimated on
// several threads at once, and the results do not depend on how many. Between
// pieces the calling thread takes the GIL back for a moment to run Python's
// signal handlers, so that Ctrl-C stops a long call within a piece's time;
// no thread of the work is left running when it does.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::python {

// The most threads a call uses, as the program has at most eight workers.
inline constexpr std::size_t kMostThreads = 8;

// The threads for `units` units of work (cells read, data sets estimated),
// one per `unitsPerThread` of them: one for small calls, and never more than
// the CPUs the process may use.
inline unsigned threadsFor(std::size_t units, std::size_t unitsPerThread) {
  const std::size_t wanted = std::min(units / unitsPerThread, kMostThreads);
  return static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, availableCpus()));
}

// Calls task(i, thread) for i = 0 .. tasks - 1 on `threads` threads, this one
// among them (thread 0), each thread taking every threads-th task; rethrows
// the first exception a task threw once every thread has ended. Nothing of
// Python's may be called from a task.
template <class Task>
void forEachTask(std::size_t tasks, unsigned threads, const Task& task) {
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(tasks, 1)));
  if (threads <= 1) {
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

// Runs Python's signal handlers (Ctrl-C raises KeyboardInterrupt) and throws
// the exception one raised. Requires the GIL.
inline void checkSignals() {
  if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
}

// Calls piece(first, end) for consecutive ranges of [0, count) of at most
// `pieceSize` each, without the GIL, and checks for signals after each.
// Requires the GIL.
template <class Piece>
void inPieces(std::size_t count, std::size_t pieceSize, const Piece& piece) {
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  for (std::size_t first = 0; first < count; first += pieceSize) {
    const std::size_t end = first + std::min(pieceSize, count - first);
    {
      const pybind11::gil_scoped_release released;
      piece(first, end);
    }
    checkSignals();
  }
}

}  // namespace jkspecies::python
