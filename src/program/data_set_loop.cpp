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

#include "base/available_cpus.h"
#include "console_io/fatal_diagnostic.h"
#include "console_io/flush_before_read.h"
#include "console_io/line_reader.h"
#include "console_io/messages_first.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "input/dialogue.h"
#include "input/table_source.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/delimited_writer.h"
#include "output/json_lines_writer.h"
#include "output/report_writer.h"
#include "program/data_set_estimation.h"
#include "program/input_file.h"
#include "program/parallel_estimation.h"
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

// Threads that estimate the data sets and format their results in the
// machine-readable formats: most of their time is the numbers' text, which
// one thread does slower than another reads the data sets. One core stays the
// loop's; past eight the reading is the bound.
std::size_t estimatingThreads() {
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::min<std::size_t>(8, cores > 1 ? cores - 1 : 0);
}

// How the run estimates and writes its data sets: on threads of their own
// where the machine has cores to spare, in turn on the loop's thread where it
// has one.
std::unique_ptr<DataSetEstimation> makeEstimation(const RunOptions& options, RecordWriter& output,
                                                  Warnings& warnings) {
  const Settings settings = estimationSettings(options);
  const bool fromDialogue = options.input == InputKind::kCounts;
  const auto makeWriter = [&options](RecordWriter& to) -> std::unique_ptr<ResultWriter> {
    if (isMachineReadable(options.format)) return formatWriter(options, to);
    return std::make_unique<ReportWriter>(
        to, options.levelGiven ? std::optional(options.level) : std::nullopt);
  };
  const std::size_t threads = estimatingThreads();
  if (threads == 0) {
    return std::make_unique<EstimationInTurn>(settings, warnings, makeWriter(output), fromDialogue);
  }
  return std::make_unique<ParallelEstimation>(
      output, warnings.messages(),
      estimatingWork(settings, warnsOfData(options), fromDialogue, makeWriter), threads);
}

// A source that has the results held back written out before a read that
// may wait, so that whoever gives the input has the results of what it gave;
// for the dialogue's report before every read, as the report's lines and
// prompts always were, since a source may not know that it waits.
class ResultsBeforeRead : public ByteSource {
 public:
  enum class When { kBeforeAWait, kBeforeEveryRead };

  ResultsBeforeRead(ByteSource& source, DataSetEstimation& estimation, When when)
      : source_(source), estimation_(estimation), when_(when) {}

  std::size_t read(std::span<char> buffer) override {
    if (when_ == When::kBeforeEveryRead || source_.mayWait()) estimation_.flush();
    return source_.read(buffer);
  }
  bool mayWait() const override { return source_.mayWait(); }
  bool isRegularFile() const override { return source_.isRegularFile(); }
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    return source_.readAhead(ahead, buffer);
  }
  void skip(std::uint64_t count) override { source_.skip(count); }

 private:
  ByteSource& source_;
  DataSetEstimation& estimation_;
  When when_;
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
  std::string shown;   // describeInput(path)
  std::string inFile;  // "in INPUT" where there are several, for diagnostics
};

// The run's inputs, in order: their texts outlive every data set read from
// them, which the estimation may still hold.
std::vector<InputContext> inputsOf(const RunOptions& options) {
  const std::vector<std::string> paths =
      options.files.empty() ? std::vector<std::string>{"-"} : options.files;
  std::vector<InputContext> inputs;
  for (const std::string& path : paths) {
    std::string shown = describeInput(path);
    std::string inFile = paths.size() > 1 ? "in " + shown : "";
    inputs.push_back({path, std::move(shown), std::move(inFile)});
  }
  return inputs;
}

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
  table.threads = availableCpus();
  return table;
}

// Hands every data set of `source` to `estimation`, numbering them on from
// `number`. A diagnostic of the reading names the data set once its title is
// known, so that it can be found among thousands, and the input when there
// are several (the estimation names the data sets whose report fails).
void estimateAll(DataSetSource& source, DataSet& dataSet, DataSetEstimation& estimation,
                 Warnings& warnings, std::int64_t& number, const InputContext& input, bool counts) {
  for (;; ++number) {
    try {
      warnings.setDataSet(number, dataSet);
      if (!source.next(dataSet)) return;
    } catch (const DataSetFailure&) {
      throw;
    } catch (const FatalDiagnostic& diagnostic) {
      const bool titled = source.titleRead();
      if (titled && counts && dataSet.trimmedTitle().empty()) warnings.hintOfEmptyTitle(number);
      if (!titled) {
        if (input.inFile.empty()) throw;
        throw diagnostic.naming(input.inFile);
      }
      throw diagnostic.naming(describeDataSet(number, dataSet.trimmedTitle()) +
                              (input.inFile.empty() ? "" : ", " + input.inFile));
    }
    estimation.take({number, dataSet, source.lastLine(), input.inFile});
  }
}

int runFrom(const RunOptions& options, ByteSource& standardInput, RecordWriter& records,
            RecordWriter& prompts, Warnings& warnings) {
  const bool machineReadable = isMachineReadable(options.format);
  // Made once the first file is open: a file that cannot be opened at all
  // leaves standard output empty, as it always has.
  const std::vector<InputContext> inputs = inputsOf(options);
  std::unique_ptr<DataSetEstimation> estimation;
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
  try {
    for (std::size_t at = 0; at < inputs.size(); ++at) {
      const InputContext& input = inputs[at];
      try {
        std::optional<InputFile> file;
        try {
          file.emplace(input.path, standardInput);
        } catch (const InputError& failure) {
          throw OpenFailure(failure.what());
        }
        if (!estimation) estimation = makeEstimation(options, records, warnings);
        // The warnings and hints so far are out before the program waits for
        // more input.
        MessagesBeforeWait source(file->source(), warnings.messages());
        if (options.input == InputKind::kCounts && canReadAhead(file->source())) {
          // No one waits for a prompt: the data sets are read while the ones
          // before are estimated and written.
          const std::unique_ptr<DataSetSource> dialogue = readAheadDialogue(
              file->source(), input.shown, at == 0, dataSet, number,
              {machineReadable ? nullptr : &prompts, warnings.messages(), warnsOfData(options)});
          estimateAll(*dialogue, dataSet, *estimation, warnings, number, input, true);
        } else if (options.input == InputKind::kCounts) {
          // The prompts, and the results before them, are out before the
          // program waits for an answer.
          FlushBeforeRead resultsOut(source, records);
          ResultsBeforeRead held(resultsOut, *estimation,
                                 machineReadable ? ResultsBeforeRead::When::kBeforeAWait
                                                 : ResultsBeforeRead::When::kBeforeEveryRead);
          FlushBeforeRead prompted(held, prompts);
          LineReader lines(prompted, input.shown);
          // The dialogue of a later file goes on at the TITLE: prompt that the
          // one before has written.
          Dialogue dialogue(lines, machineReadable ? nullptr : &prompts, warnings, at == 0);
          estimateAll(dialogue, dataSet, *estimation, warnings, number, input, true);
        } else {
          // The results and warnings of the groups read are out before the
          // program waits for more of the table.
          FlushBeforeRead resultsOut(source, records);
          ResultsBeforeRead held(resultsOut, *estimation, ResultsBeforeRead::When::kBeforeAWait);
          TableSource table(held, tableOptions(options, input, warnings));
          estimateAll(table, dataSet, *estimation, warnings, number, input, false);
        }
      } catch (const std::bad_alloc&) {
        throw FatalDiagnostic("IO-12", "out of memory while reading " + input.shown);
      } catch (const InputError& failure) {
        throw FatalDiagnostic("IO-09", "cannot read " + input.shown + ": " + failure.what());
      }
    }
    if (estimation) estimation->flush();
  } catch (...) {
    // The results before whatever ends the run are out before its
    // diagnostic; a failure to write them is the one reported.
    if (estimation) estimation->flush();
    throw;
  }
  return estimation && estimation->anyFailed() ? 1 : 0;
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
