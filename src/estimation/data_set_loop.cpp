/*
 * Carries on the dialogue that turns typed data sets into reports. Each round reads a title, S and
 * t, then the frequencies into one shared storage, and passes that storage through the estimates,
 * the tests and the interpolation, in this order because each stage is given the results of the
 * one before. The loop is left by the end of input at the title or by an exception, which the
 * outer function turns into a diagnostic and an exit status.
 */
#include "estimation/data_set_loop.h"

#include <array>
#include <charconv>
#include <span>
#include <string>

#include "console_io/fatal_diagnostic.h"
#include "console_io/free_form_reader.h"
#include "console_io/line_reader.h"
#include "console_io/record_writer.h"
#include "estimation/data_set.h"
#include "estimation/interpolation.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "estimation/report_writer.h"

namespace jkspecies {

namespace {

// The working storage of the whole run: zero at the start and never cleared,
// so that values an answer leaves out carry over from the data set before.
struct Storage {
  DataSet dataSet;
  JackknifeTable table;
  OrderTests tests;
  Interpolation interpolation;
};

class DataSetLoop {
 public:
  DataSetLoop(ByteSource& input, RecordWriter& output)
      : output_(output), lines_(input, output), numbers_(lines_), report_(output) {
    // Target i - 1 points at f[i], since element 0 of f is unused. The pointers lead into this
    // object's own storage_, so a copy of the loop would still write to the original.
    for (int i = 1; i <= kMaxClasses; ++i) {
      frequencyTargets_[static_cast<std::size_t>(i - 1)] =
          &storage_.dataSet.f[static_cast<std::size_t>(i)];
    }
  }

  void run() {
    DataSet& dataSet = storage_.dataSet;
    for (;;) {
      // Unlike S and the frequencies, t does not carry over: an answer that leaves it out gets the
      // default.
      dataSet.t = kDefaultClassCount;
      output_.writeText(" ");
      output_.writeText("TITLE:");
      if (!lines_.readTitle(dataSet.title)) return;
      output_.writeText("INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:");
      const std::array<double*, 2> counts = {&dataSet.S, &dataSet.t};
      numbers_.readNumbers(counts);
      // Must come before classCount and first(n): it keeps the conversion to int in range and n
      // within the targets. A t of kMaxClasses + 0.5 passes and truncates to kMaxClasses.
      if (exceedsClassLimit(dataSet.t)) rejectClassCount(dataSet.t);
      output_.writeText("INPUT FREQUENCIES:");
      const auto n = static_cast<std::size_t>(classCount(dataSet.t));
      numbers_.readNumbers(std::span(frequencyTargets_).first(n));
      computeEstimates(dataSet, storage_.table);
      runTests(dataSet, storage_.table, storage_.tests, report_);
      interpolate(dataSet, storage_.table, storage_.tests, storage_.interpolation, report_);
    }
  }

 private:
  [[noreturn]] void rejectClassCount(double t) const {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, t);
    throw FatalDiagnostic("DS-01", "the number of frequencies " + std::string(text, result.ptr) +
                                       " exceeds the limit of " + std::to_string(kMaxClasses) +
                                       " frequency classes" + onInputLine(lines_.lineNumber()));
  }

  RecordWriter& output_;
  // Declared before numbers_, which is constructed from it; members are initialised in declaration
  // order.
  LineReader lines_;
  FreeFormReader numbers_;
  ReportWriter report_;
  Storage storage_;
  std::array<double*, kMaxClasses> frequencyTargets_{};
};

void reportOutputFailure(ByteSink& errors, const OutputError& failure) {
  const std::string line =
      std::string("*ERR* IO-09 cannot write standard output: ") + failure.what() + "\r\n";
  try {
    errors.write(line);
  } catch (const OutputError&) {
    // Nowhere is left to report to; the exit status still tells.
  }
}

}  // namespace

int run(ByteSource& input, ByteSink& output, ByteSink& errors) {
  RecordWriter records(output);
  try {
    DataSetLoop(input, records).run();
    // Inside the try, so that a write failing only at this point still gives status 1.
    records.flush();
    return 0;
  } catch (const FatalDiagnostic& diagnostic) {
    // Needs its own try: an exception thrown in one handler is not caught by the handler beside
    // it.
    try {
      records.writeText(diagnostic.line());
      records.flush();
    } catch (const OutputError& failure) {
      reportOutputFailure(errors, failure);
    }
    return 1;
  } catch (const OutputError& failure) {
    reportOutputFailure(errors, failure);
    return 1;
  }
}

}  // namespace jkspecies
