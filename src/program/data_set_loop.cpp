#include "program/data_set_loop.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"
#include "console_io/flush_before_read.h"
#include "console_io/line_reader.h"
#include "console_io/messages_first.h"
#include "console_io/record_writer.h"
#include "estimation/estimator_set.h"
#include "input/data_set.h"
#include "input/dialogue.h"
#include "input/table_source.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/delimited_writer.h"
#include "output/json_lines_writer.h"
#include "output/parallel_writer.h"
#include "output/report_writer.h"
#include "program/input_file.h"
#include "program/read_ahead_dialogue.h"

namespace jkspecies {

namespace {

bool isMachineReadable(OutputFormat format) { return format != OutputFormat::kText; }

// Warnings of the data: in the machine-readable formats and for tables, not
// in the dialogue as it always was.
bool warnsOfData(const RunOptions& options) {
  return isMachineReadable(options.format) || options.input != InputKind::kCounts;
}

Settings estimationSettings(const RunOptions& options) {
  Settings settings;
  settings.alpha = options.alpha.value_or(kDefaultAlpha);
  settings.level = options.level;
  // The report shows the interval only when asked; the other formats always.
  settings.interval = isMachineReadable(options.format) || options.levelGiven;
  return settings;
}

// The writer of a machine-readable format onto `output`.
std::unique_ptr<ResultWriter> formatWriter(const RunOptions& options, RecordWriter& output) {
  const RowsPer rows = options.orders ? RowsPer::kOrder : RowsPer::kDataSet;
  switch (options.format) {
    case OutputFormat::kCsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kComma, rows, options.level);
    case OutputFormat::kTsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kTab, rows, options.level);
    case OutputFormat::kJson:
    case OutputFormat::kText:
      break;
  }
  return std::make_unique<JsonLinesWriter>(output, options.level);
}

// Threads that format the machine-readable results: most of their time is
// the numbers' text, which one thread does slower than the rest of the
// program reads and estimates the data sets. One core stays the loop's; past
// four the loop itself is the bound.
std::size_t formattingThreads() {
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::min<std::size_t>(4, cores > 1 ? cores - 1 : 0);
}

// The writer of the run's format, and the one of them that holds results
// back, where there is one.
struct RunWriter {
  std::unique_ptr<ResultWriter> writer;
  ParallelWriter* parallel = nullptr;

  // Writes every result held back to the output.
  void flush() {
    if (parallel) parallel->flush();
  }
};

RunWriter makeWriter(const RunOptions& options, RecordWriter& output) {
  if (isMachineReadable(options.format)) {
    const std::size_t threads = formattingThreads();
    if (threads == 0) return {formatWriter(options, output)};
    auto parallel = std::make_unique<ParallelWriter>(
        output, [&options](RecordWriter& to) { return formatWriter(options, to); }, threads);
    ParallelWriter* const held = parallel.get();
    return {std::move(parallel), held};
  }
  return {std::make_unique<ReportWriter>(
      output, options.levelGiven ? std::optional(options.level) : std::nullopt)};
}

// A source that has the results held back written out before a read that
// may wait, so that whoever gives the input has the results of what it gave.
class ResultsBeforeWait : public ByteSource {
 public:
  ResultsBeforeWait(ByteSource& source, RunWriter& writer) : source_(source), writer_(writer) {}

  std::size_t read(std::span<char> buffer) override {
    if (source_.mayWait()) writer_.flush();
    return source_.read(buffer);
  }
  bool mayWait() const override { return source_.mayWait(); }

 private:
  ByteSource& source_;
  RunWriter& writer_;
};

// A file that cannot be opened: reported as the command line's files always
// were, "jkspecies: FILE: reason", after the results before it.
class OpenFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input being read and how the loop names it.
struct InputContext {
  std::string path;
  std::string shown;        // describeInput(path)
  bool namedInDiagnostics;  // several files: a diagnostic says which
};

TableOptions tableOptions(const RunOptions& options, const InputContext& input,
                          Warnings& warnings) {
  TableOptions table;
  table.kind =
      options.input == InputKind::kAbundance ? TableKind::kAbundance : TableKind::kIncidence;
  table.groupColumn = options.groupColumn;
  table.idColumn = options.idColumn;
  table.dropColumns = options.dropColumns;
  table.delimiter = options.delimiter;
  table.transposed = options.transposed;
  table.incidenceForm = coefficientFormOf(options);
  table.inputName = inputTitle(input.path);
  table.inputShown = input.shown;
  table.warnings = &warnings;
  return table;
}

// Every species seen in one sample only (f_1 = S, the other classes empty):
// the tests between orders then divide by zero.
bool seenOnceEach(const DataSet& dataSet, std::span<const double> frequencies) {
  if (frequencies.size() < 2 || frequencies[0] != dataSet.S || dataSet.S <= 1.0) return false;
  return std::all_of(frequencies.begin() + 1, frequencies.end(), [](double f) { return f == 0.0; });
}

[[gnu::cold]] void hintOfOneSampleEach(Warnings& warnings) {
  warnings.hintOfDataSet(std::nullopt,
                         "every species was seen in one sample (or as one individual) only, "
                         "f_1 = S, which leaves the steps between orders nothing to test; the "
                         "estimate needs species seen more than once");
}

// A nonzero frequency of a class above the counts' --samples=K (DS-04): the
// highest such class is the fewest samples the counts can come from.
[[gnu::cold]] void hintOfTooFewSamples(Warnings& warnings, const DataSet& dataSet,
                                       std::span<const double> frequencies,
                                       std::optional<std::int64_t> line) {
  std::size_t highest = frequencies.size();
  while (highest > 0 && frequencies[highest - 1] == 0.0) --highest;
  warnings.hintOfDataSet(
      line, "f_" + std::to_string(highest) + " = " + shortestText(frequencies[highest - 1]) +
                " counts species seen in " + std::to_string(highest) + " samples, more than the " +
                std::to_string(*dataSet.samples) +
                " of --samples: give --samples the number of samples behind the counts, at "
                "least " +
                std::to_string(highest));
}

[[gnu::cold]] void hintOfEmptyTitle(Warnings& warnings, std::int64_t number) {
  warnings.hint("data set " + std::to_string(number) +
                " has an empty title line: is there a blank line between data sets? Each data "
                "set is a title line and then its numbers, with no empty line before it");
}

// Estimates every data set of `source` and hands each result to `writer`,
// numbering them on from `number`. Returns whether a data set's computation
// failed (the report throws its failure instead, which ends the run). A
// diagnostic that ends the run names the data set once its title is known,
// so that it can be found among thousands, and the input when there are
// several.
bool estimateAll(DataSetSource& source, DataSet& dataSet, ResultWriter& writer,
                 EstimatorSet& estimators, Warnings& warnings, std::int64_t& number,
                 const InputContext& input, bool counts) {
  bool failed = false;
  for (;; ++number) {
    bool read = false;
    try {
      warnings.setDataSet(number, dataSet);
      if (!source.next(dataSet)) return failed;
      read = true;
      warnings.checkValues(source.lastLine());
      const std::span<const double> frequencies = dataSet.frequencies();
      const bool finite = dataSet.form == CoefficientForm::kFinite && dataSet.samples;
      const Estimator& estimator = estimators.of(finite ? dataSet.samples : std::nullopt);
      // Species seen in every one of K samples (f_K) count in S only.
      const Estimate estimate = estimator(
          dataSet.S, finite ? finiteSampleFrequencies(frequencies, *dataSet.samples) : frequencies);
      if (!estimate.ok()) [[unlikely]] {
        // KO-01 in the limit form; in the finite form rounding can make V_2
        // negative first (LI-03). Either way the data is what to mend.
        if (seenOnceEach(dataSet, frequencies)) {
          hintOfOneSampleEach(warnings);
        }
        if (estimate.status == "DS-04" && finite) {
          hintOfTooFewSamples(warnings, dataSet, frequencies, source.lastLine());
        }
      }
      writer.write({number, std::string_view(dataSet.title.data(), dataSet.title.size()), dataSet.S,
                    dataSet.t, frequencies, estimate, estimator.settings().alpha, dataSet.samples,
                    dataSet.form, dataSet.trimmedTitle()});
      failed = failed || !estimate.ok();
    } catch (const FatalDiagnostic& diagnostic) {
      const bool titled = read || source.titleRead();
      if (titled && counts && dataSet.trimmedTitle().empty()) {
        hintOfEmptyTitle(warnings, number);
      }
      const std::string file = input.namedInDiagnostics ? "in " + input.shown : "";
      if (!titled) {
        if (file.empty()) throw;
        throw diagnostic.naming(file);
      }
      throw diagnostic.naming(describeDataSet(number, dataSet.trimmedTitle()) +
                              (file.empty() ? "" : ", " + file));
    }
  }
}

int runFrom(const RunOptions& options, ByteSource& standardInput, RecordWriter& records,
            RecordWriter& prompts, Warnings& warnings) {
  const bool machineReadable = isMachineReadable(options.format);
  // Made once the first file is open: a file that cannot be opened at all
  // leaves standard output empty, as it always has.
  RunWriter writer;
  EstimatorSet estimators(estimationSettings(options));
  const std::vector<std::string> paths =
      options.files.empty() ? std::vector<std::string>{"-"} : options.files;
  // The one thing that carries over from data set to data set, and from
  // file to file: the values an answer leaves out are those of the data set
  // before.
  DataSet dataSet;
  if (options.input == InputKind::kCounts && options.samples) {
    // Every typed data set comes from the samples --samples gives; the
    // dialogue leaves both as they are.
    dataSet.samples = options.samples;
    dataSet.form = CoefficientForm::kFinite;
  }
  std::int64_t number = 1;
  bool failed = false;
  try {
    for (std::size_t at = 0; at < paths.size(); ++at) {
      const InputContext input{paths[at], describeInput(paths[at]), paths.size() > 1};
      try {
        std::optional<InputFile> file;
        try {
          file.emplace(input.path, standardInput);
        } catch (const InputError& failure) {
          throw OpenFailure(failure.what());
        }
        if (!writer.writer) writer = makeWriter(options, records);
        // The warnings and hints so far are out before the program waits for
        // more input.
        MessagesBeforeWait source(file->source(), warnings.messages());
        if (options.input == InputKind::kCounts && canReadAhead(file->source())) {
          // No one waits for a prompt: the data sets are read while the ones
          // before are estimated and written.
          const std::unique_ptr<DataSetSource> dialogue = readAheadDialogue(
              file->source(), input.shown, at == 0, dataSet, number,
              {machineReadable ? nullptr : &prompts, warnings.messages(), warnsOfData(options)});
          failed = estimateAll(*dialogue, dataSet, *writer.writer, estimators, warnings, number,
                               input, true) ||
                   failed;
        } else if (options.input == InputKind::kCounts) {
          // The prompts, and the results before them, are out before the
          // program waits for an answer.
          FlushBeforeRead resultsOut(source, records);
          ResultsBeforeWait held(resultsOut, writer);
          FlushBeforeRead prompted(held, prompts);
          LineReader lines(prompted, input.shown);
          // The dialogue of a later file goes on at the TITLE: prompt that the
          // one before has written.
          Dialogue dialogue(lines, machineReadable ? nullptr : &prompts, warnings, at == 0);
          failed = estimateAll(dialogue, dataSet, *writer.writer, estimators, warnings, number,
                               input, true) ||
                   failed;
        } else {
          TableSource table(source, tableOptions(options, input, warnings));
          failed = estimateAll(table, dataSet, *writer.writer, estimators, warnings, number, input,
                               false) ||
                   failed;
        }
      } catch (const std::bad_alloc&) {
        throw FatalDiagnostic("IO-12", "out of memory while reading " + input.shown);
      } catch (const InputError& failure) {
        throw FatalDiagnostic("IO-09", "cannot read " + input.shown + ": " + failure.what());
      }
    }
    writer.flush();
  } catch (...) {
    // The results before whatever ends the run are out before its
    // diagnostic; a failure to write them is the one reported.
    writer.flush();
    throw;
  }
  return failed ? 1 : 0;
}

// Runs with the results (the report and its diagnostic, or the rows) to
// `records` and the dialogue's prompts to `prompts`, which may be the same,
// and the diagnostics to `errors`; all three write the warnings held first.
int runWith(const RunOptions& options, ByteSource& input, RecordWriter& records,
            RecordWriter& prompts, ByteSink& errors, Warnings& warnings) {
  try {
    try {
      const int status = runFrom(options, input, records, prompts, warnings);
      prompts.finish();
      records.finish();
      return status;
    } catch (const std::bad_alloc&) {
      throw FatalDiagnostic("IO-12", "out of memory");
    }
  } catch (const OpenFailure& failure) {
    try {
      records.finish();
    } catch (const OutputError& outputFailed) {
      writeDiagnostic(errors, outputFailure(outputFailed));
    }
    writeQuietly(errors, "jkspecies: " + std::string(failure.what()) + "\n");
    return 1;
  } catch (const FatalDiagnostic& diagnostic) {
    try {
      if (isMachineReadable(options.format)) {
        records.finish();
        writeDiagnostic(errors, diagnostic);
      } else {
        prompts.finish();
        records.writeText(diagnostic.line());
        records.finish();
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

// Warnings of the data in the machine-readable formats and for tables; hints
// always. Both are held in a buffer, which every output of the run writes
// first (console_io/messages_first.h): the warnings of a data set are out
// before anything after them, and before the program waits for input.
Warnings warningsOf(const RunOptions& options, ByteSink& errors) {
  return Warnings(warnsOfData(options) ? &errors : nullptr, &errors);
}

}  // namespace

int run(ByteSource& input, ByteSink& output, ByteSink& errors) {
  return run(RunOptions{}, input, output, errors);
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors) {
  Warnings warnings = warningsOf(options, errors);
  MessagesFirst results(output, warnings.messages());
  MessagesFirst diagnostics(errors, warnings.messages());
  RecordWriter records(results);
  return runWith(options, input, records, records, diagnostics, warnings);
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors,
        ByteSink& prompts) {
  Warnings warnings = warningsOf(options, errors);
  MessagesFirst results(output, warnings.messages());
  MessagesFirst promptsOut(prompts, warnings.messages());
  MessagesFirst diagnostics(errors, warnings.messages());
  RecordWriter records(results);
  RecordWriter promptRecords(promptsOut);
  return runWith(options, input, records, promptRecords, diagnostics, warnings);
}

}  // namespace jkspecies
