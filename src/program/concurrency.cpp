#include "program/concurrency.h"

#include <algorithm>

namespace jkspecies {

namespace {

// Past eight the reading on the loop's thread is the bound.
constexpr std::size_t kMostWorkers = 8;

}  // namespace

Concurrency concurrencyFor(std::size_t cpus, bool interactive) {
  Concurrency concurrency;
  if (cpus <= 1) return concurrency;
  // One CPU is the loop's, reading; the writer mostly waits on the system.
  concurrency.workers = std::min(kMostWorkers, cpus - 1);
  concurrency.backgroundOutput = !interactive;
  return concurrency;
}

}  // namespace jkspecies
