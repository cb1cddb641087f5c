// The program's main loop: data sets from the dialogue or a table, each one
// estimated and handed to the writer of the chosen format, until the input
// ends. An input failure ends the run with one diagnostic line; a failed
// computation does too in the report, while the machine-readable formats
// record it in the data set's row and go on.
#pragma once

#include "console_io/byte_stream.h"
#include "program/run_options.h"

namespace jkspecies {

// Runs the whole dialogue from `input` to `output`, as without options.
// Returns the exit status: 0 at the end of the input, 1 after a diagnostic.
// The diagnostic goes to `output`, after everything written before it, unless
// `output` itself has failed: that is reported on `errors`.
int run(ByteSource& input, ByteSink& output, ByteSink& errors);

// Runs as `options` say, reading its files in order (`input`, standard input,
// where none is named or for "-") as one stream of data sets numbered on
// across them. In the report (text format) everything is as above. In the
// machine-readable formats `output` holds only results; diagnostics and
// warnings go to `errors`, and the status is 1 also when a data set's
// computation failed. Warnings are written in the machine-readable formats and
// for tables; hints, with what to do about a failure or a likely mistake, go
// to `errors` always. A file that cannot be opened ends the run there, with
// "jkspecies: FILE: reason" on `errors`; running out of memory ends it with
// the diagnostic "IO-12".
int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors);

// The same, but the dialogue's prompts go to `prompts` (standard output) and
// the report alone, with its diagnostic, to `output` (-o FILE); whatever is
// buffered for `output` is handed over before each read of the input too.
int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors,
        ByteSink& prompts);

}  // namespace jkspecies
