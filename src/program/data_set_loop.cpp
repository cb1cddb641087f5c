#include "program/data_set_loop.h"

#include <memory>
#include <optional>
#include <string>

#include "console_io/fatal_diagnostic.h"
#include "console_io/flush_before_read.h"
#include "console_io/line_reader.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "input/dialogue.h"
#include "input/table_source.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/delimited_writer.h"
#include "output/json_lines_writer.h"
#include "output/report_writer.h"

namespace jkspecies {

namespace {

bool isMachineReadable(OutputFormat format) { return format != OutputFormat::kText; }

Settings estimationSettings(const RunOptions& options) {
  Settings settings;
  settings.alpha = options.alpha.value_or(kDefaultAlpha);
  settings.level = options.level;
  // The report shows the interval only when asked; the other formats always.
  settings.interval = isMachineReadable(options.format) || options.levelGiven;
  return settings;
}

std::unique_ptr<ResultWriter> makeWriter(const RunOptions& options, RecordWriter& output) {
  const RowsPer rows = options.orders ? RowsPer::kOrder : RowsPer::kDataSet;
  switch (options.format) {
    case OutputFormat::kText:
      break;
    case OutputFormat::kCsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kComma, rows, options.level);
    case OutputFormat::kTsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kTab, rows, options.level);
    case OutputFormat::kJson:
      return std::make_unique<JsonLinesWriter>(output, options.level);
  }
  return std::make_unique<ReportWriter>(
      output, options.levelGiven ? std::optional(options.level) : std::nullopt);
}

TableOptions tableOptions(const RunOptions& options) {
  TableOptions table;
  table.kind =
      options.input == InputKind::kAbundance ? TableKind::kAbundance : TableKind::kIncidence;
  table.groupColumn = options.groupColumn;
  table.transposed = options.transposed;
  table.inputName = inputName(options);
  return table;
}

// Estimates every data set of `source` and hands each result to `writer`.
// Returns whether a data set's computation failed (the report throws its
// failure instead, which ends the run). A diagnostic that ends the run names
// the data set once its title is known, so that it can be found among
// thousands.
bool estimateAll(DataSetSource& source, ResultWriter& writer, const Estimator& estimator,
                 Warnings& warnings) {
  // The one thing that carries over from data set to data set: the values an
  // answer leaves out are those of the data set before.
  DataSet dataSet;
  bool failed = false;
  for (std::int64_t number = 1;; ++number) {
    bool read = false;
    try {
      warnings.setDataSet(number, dataSet);
      if (!source.next(dataSet)) return failed;
      read = true;
      warnings.checkValues(source.lastLine());
      const std::span<const double> frequencies = dataSet.frequencies();
      const Estimate estimate = estimator(dataSet.S, frequencies);
      writer.write({number, std::string_view(dataSet.title.data(), dataSet.title.size()), dataSet.S,
                    dataSet.t, frequencies, estimate, estimator.settings().alpha, dataSet.samples});
      failed = failed || !estimate.ok();
    } catch (const FatalDiagnostic& diagnostic) {
      if (!read && !source.titleRead()) throw;
      throw diagnostic.naming(describeDataSet(number, dataSet.title));
    }
  }
}

int runFrom(const RunOptions& options, ByteSource& input, RecordWriter& records,
            RecordWriter& prompts, ByteSink& errors) {
  const bool machineReadable = isMachineReadable(options.format);
  const bool warn = machineReadable || options.input != InputKind::kCounts;
  Warnings warnings(warn ? &errors : nullptr);
  const std::unique_ptr<ResultWriter> writer = makeWriter(options, records);
  const Estimator estimator(estimationSettings(options));
  if (options.input == InputKind::kCounts) {
    // The prompts, and the results before them, are out before the program
    // waits for an answer.
    FlushBeforeRead resultsOut(input, records);
    FlushBeforeRead prompted(resultsOut, prompts);
    LineReader lines(prompted, inputName(options));
    Dialogue dialogue(lines, machineReadable ? nullptr : &prompts, warnings);
    return estimateAll(dialogue, *writer, estimator, warnings) ? 1 : 0;
  }
  TableSource table(input, tableOptions(options));
  return estimateAll(table, *writer, estimator, warnings) ? 1 : 0;
}

// Runs with the results (the report and its diagnostic, or the rows) to
// `records` and the dialogue's prompts to `prompts`, which may be the same.
int runWith(const RunOptions& options, ByteSource& input, RecordWriter& records,
            RecordWriter& prompts, ByteSink& errors) {
  try {
    try {
      const int status = runFrom(options, input, records, prompts, errors);
      prompts.flush();
      records.flush();
      return status;
    } catch (const InputError& failure) {
      throw FatalDiagnostic("IO-09", "cannot read " + inputName(options) + ": " + failure.what());
    }
  } catch (const FatalDiagnostic& diagnostic) {
    try {
      if (isMachineReadable(options.format)) {
        records.flush();
        writeDiagnostic(errors, diagnostic);
      } else {
        prompts.flush();
        records.writeText(diagnostic.line());
        records.flush();
      }
    } catch (const OutputError& failure) {
      writeDiagnostic(errors, outputFailure(failure));
    }
    return 1;
  } catch (const OutputError& failure) {
    writeDiagnostic(errors, outputFailure(failure));
    return 1;
  }
}

}  // namespace

int run(ByteSource& input, ByteSink& output, ByteSink& errors) {
  return run(RunOptions{}, input, output, errors);
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors) {
  RecordWriter records(output);
  return runWith(options, input, records, records, errors);
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors,
        ByteSink& prompts) {
  RecordWriter records(output);
  RecordWriter promptRecords(prompts);
  return runWith(options, input, records, promptRecords, errors);
}

}  // namespace jkspecies
