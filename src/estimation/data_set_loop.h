// The program's main loop: for each data set, the prompts, the answers (title,
// S and t, the frequencies) and the report, until the input ends at the title
// prompt. A failure ends the run with one diagnostic line.
#pragma once

#include "console_io/byte_stream.h"

namespace jkspecies {

// Runs the whole dialogue from `input` to `output`. Returns the exit status:
// 0 at the end of the input, 1 after a diagnostic. The diagnostic goes to
// `output`, after everything written before it, unless `output` itself has
// failed: that is reported on `errors`.
int run(ByteSource& input, ByteSink& output, ByteSink& errors);

}  // namespace jkspecies
