// Standard output as the run writes it. Where the input is not a terminal,
// whole buffers go to a writer thread (console_io/background_sink.h) so that
// the output is written while the next data sets are computed, and a pipe on
// standard output is asked to hold more (1 MiB) so that its reader and the
// program wait on each other less. At a terminal everything is written at
// once, as it comes: a prompt is on the screen before the answer is read.
#pragma once

#include <optional>

#include "console_io/background_sink.h"
#include "console_io/fd_streams.h"

namespace jkspecies {

class StandardOutput {
 public:
  // `overlap`: write in the background (the input is not a terminal).
  explicit StandardOutput(bool overlap);

  ByteSink& sink() { return background_ ? static_cast<ByteSink&>(*background_) : direct_; }

 private:
  FileDescriptorSink direct_;
  std::optional<BackgroundSink> background_;
};

}  // namespace jkspecies
