// How many threads a run uses, from the CPUs the process may use: one CPU
// runs everything on the loop's thread; with more, a thread writes the
// output, and up to eight estimate the data sets while the loop's thread
// reads them. No thread count depends on anything but the CPUs, so that no
// byte of output does either (the threads change only when bytes go out).
#pragma once

#include <cstddef>

namespace jkspecies {

struct Concurrency {
  // Threads that estimate and format batches of data sets; with none, the
  // loop's thread does.
  std::size_t workers = 0;
  // Whether a thread of its own writes the output.
  bool backgroundOutput = false;
  // Data sets read before a batch is handed on: enough that handing it over
  // costs little beside estimating it, few enough that a batch's bytes are a
  // few hundred kilobytes at most in the usual rows.
  std::size_t batchSize = 512;
};

// For `cpus` CPUs; `interactive` where a person reads the output as it comes
// (a terminal): then it is written at once.
Concurrency concurrencyFor(std::size_t cpus, bool interactive);

}  // namespace jkspecies
