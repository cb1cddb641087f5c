// Where the results are written, as the run writes them. Where no person types
// the answers, whole buffers go to a writer thread (console_io/background_sink.h)
// so that the output is written while the next data sets are computed, and a
// pipe there is asked to hold more (1 MiB) so that its reader and the program
// wait on each other less. At a terminal everything is written at once, as it
// comes: a prompt is on the screen before the answer is read.
#pragma once

#include <optional>

#include "console_io/background_sink.h"
#include "console_io/byte_stream.h"

namespace jkspecies {

class BackgroundOutput {
 public:
  // Writes to `target`, the descriptor `fd`, in the background when `overlap`.
  BackgroundOutput(ByteSink& target, int fd, bool overlap);

  ByteSink& sink() { return background_ ? static_cast<ByteSink&>(*background_) : target_; }

 private:
  ByteSink& target_;
  std::optional<BackgroundSink> background_;
};

}  // namespace jkspecies
