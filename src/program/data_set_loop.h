// The program's main loop: data sets from the dialogue or a table, read on
// the loop's thread, each one estimated and handed to the writer of the
// chosen format (program/estimation_pipeline.h), everything written through
// one output lane (console_io/output_lane.h), until the input ends. An input
// failure ends the run with one diagnostic line; a failed computation does
// too in the report, while the machine-readable formats record it in the
// data set's row and go on.
#pragma once

#include "console_io/byte_stream.h"
#include "program/concurrency.h"
#include "program/run_options.h"

namespace jkspecies {

// Where a run writes.
struct RunOutputs {
  ByteSink& results;  // the report with its diagnostic, or the rows
  ByteSink& prompts;  // the dialogue's prompts: `results`, or standard output beside -o FILE
  ByteSink& errors;   // warnings and hints; the machine-readable formats' diagnostics
};

// Runs as `options` say, reading its files in order (`input`, standard input,
// where none is named or for "-") as one stream of data sets numbered on
// across them, with the threads `concurrency` gives. Returns the exit status:
// 0 at the end of the input, 1 after a diagnostic, and in the
// machine-readable formats also when a data set's computation failed.
// Warnings are written in the machine-readable formats and for tables;
// hints, with what to do about a failure or a likely mistake, always. A file
// that cannot be opened ends the run there, with "jkspecies: FILE: reason"
// on `errors`; running out of memory ends it with "IO-12", naming where. A
// failure to write the results or prompts is reported once, on `errors`
// ("IO-09"), and nothing is written after it.
int run(const RunOptions& options, ByteSource& input, const RunOutputs& outputs,
        const Concurrency& concurrency);

// The same with the threads of this machine's CPUs, the prompts beside the
// results unless `prompts` is given.
int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors);
int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors,
        ByteSink& prompts);
// The whole dialogue, as without options.
int run(ByteSource& input, ByteSink& output, ByteSink& errors);

}  // namespace jkspecies
