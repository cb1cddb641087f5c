#include "program/data_set_loop.h"

#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/available_cpus.h"
#include "console_io/fatal_diagnostic.h"
#include "console_io/line_reader.h"
#include "console_io/output_lane.h"
#include "input/community_table.h"
#include "input/data_set.h"
#include "input/dialogue.h"
#include "input/table_source.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/delimited_writer.h"
#include "output/json_lines_writer.h"
#include "output/report_writer.h"
#include "program/estimation_pipeline.h"
#include "program/input_file.h"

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

// Chao's and the coverage estimates: in the rows of data sets (the report and
// the rows of orders show neither).
bool showsRichness(const RunOptions& options) {
  if (!isMachineReadable(options.format)) return false;
  return options.format == OutputFormat::kJson || !options.orders;
}

// The writer of the run's format onto `output`.
std::unique_ptr<ResultWriter> writerOf(const RunOptions& options, RecordWriter& output) {
  const RowsPer rows = options.orders ? RowsPer::kOrder : RowsPer::kDataSet;
  switch (options.format) {
    case OutputFormat::kText:
      return std::make_unique<ReportWriter>(
          output, options.levelGiven ? std::optional(options.level) : std::nullopt);
    case OutputFormat::kCsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kComma, rows);
    case OutputFormat::kTsv:
      return std::make_unique<DelimitedWriter>(output, Delimiter::kTab, rows);
    case OutputFormat::kJson:
      break;
  }
  return std::make_unique<JsonLinesWriter>(output);
}

// Where the run's diagnostics go: the report's to the results, as the
// dialogue's always were; the other formats' to the error stream.
Stream diagnosticsOf(const RunOptions& options) {
  return isMachineReadable(options.format) ? Stream::kMessages : Stream::kResults;
}

EstimationSetup setupOf(const RunOptions& options, bool promptsWithResults) {
  EstimationSetup setup;
  setup.settings = estimationSettings(options);
  setup.warningsOn = warnsOfData(options);
  setup.richness = showsRichness(options);
  setup.fromDialogue = options.input == InputKind::kCounts;
  setup.promptsWithResults = promptsWithResults;
  setup.diagnostics = diagnosticsOf(options);
  setup.makeWriter = [options](RecordWriter& output) { return writerOf(options, output); };
  return setup;
}

// The one place where the output is made to be out before the input is
// read: before a read that may wait, everything the run has written so far
// is delivered, so that whoever gives the input has the output of what it
// gave (a prompt before its answer, the rows of the groups read). The
// dialogue's report does so before every read of input that is no regular
// file, as its lines always were: a source may not know that it waits. Reads
// are large and few, so the output still goes out in large writes.
class OutputBeforeRead : public ByteSource {
 public:
  OutputBeforeRead(ByteSource& source, EstimationPipeline& pipeline, bool everyRead)
      : source_(source), pipeline_(pipeline), everyRead_(everyRead && !source.isRegularFile()) {}

  std::size_t read(std::span<char> buffer) override {
    if (everyRead_ || source_.mayWait()) pipeline_.flush();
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
  EstimationPipeline& pipeline_;
  bool everyRead_;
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

CommunityTableOptions tableOptions(const RunOptions& options, const InputContext& input,
                                   bool regularFile, Warnings& warnings) {
  CommunityTableOptions community;
  TableOptions& table = community.table;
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
  // Regular files are read on every CPU the process may use.
  table.threads = availableCpus();
  if (options.sampleColumn) {
    community.longTable =
        LongTableColumns{*options.sampleColumn, *options.speciesColumn, options.countColumn};
  }
  // libhdf5 opens a BIOM file by name, where it is a regular file:
  // standard input by the name Linux gives it. Any other is read into memory.
  if (regularFile) community.path = namesStandardInput(input.path) ? "/dev/stdin" : input.path;
  return community;
}

// The run's loop over its inputs, on one thread: it reads, the pipeline
// estimates and writes.
class Loop {
 public:
  Loop(const RunOptions& options, OutputLane& lane, const Concurrency& concurrency,
       bool promptsWithResults)
      : options_(options),
        lane_(lane),
        concurrency_(concurrency),
        setup_(setupOf(options, promptsWithResults)) {
    if (options.input == InputKind::kCounts && options.samples) {
      // Every typed data set comes from the samples --samples gives; the
      // dialogue leaves both as they are.
      dataSet_.samples = options.samples;
      dataSet_.form = CoefficientForm::kFinite;
    }
  }

  // Reads every input in order, until the run ends.
  void readAll(ByteSource& standardInput) {
    const std::vector<InputContext> inputs = inputsOf(options_);
    for (std::size_t at = 0; at < inputs.size(); ++at) {
      if (!readInput(inputs[at], at == 0, standardInput)) break;
    }
    if (pipeline_) pipeline_->finish();
  }

  bool anyFailed() const { return pipeline_ && pipeline_->anyFailed(); }

 private:
  // Returns whether the run goes on after the input.
  bool readInput(const InputContext& input, bool first, ByteSource& standardInput) {
    std::optional<InputFile> file;
    try {
      file.emplace(input.path, standardInput);
    } catch (const InputError& failure) {
      // After the results of the files before it, as the command line's files
      // always were.
      return fail({Stream::kMessages, "jkspecies: " + std::string(failure.what())});
    }
    // Made once the first file is open: a file that cannot be opened at all
    // leaves the output empty, as it always has.
    if (!pipeline_) pipeline_.emplace(lane_, setup_, concurrency_);
    const bool counts = options_.input == InputKind::kCounts;
    OutputBeforeRead source(file->source(), *pipeline_,
                            counts && !isMachineReadable(options_.format));
    std::unique_ptr<DataSetSource> reader;
    std::unique_ptr<LineReader> lines;
    try {
      try {
        if (counts) {
          lines = std::make_unique<LineReader>(source, input.shown);
          // The dialogue of a later file goes on at the TITLE: prompt that the
          // one before has written.
          reader = std::make_unique<Dialogue>(
              *lines, isMachineReadable(options_.format) ? nullptr : &pipeline_->readerPrompts(),
              pipeline_->readerWarnings(), first);
        } else {
          reader = std::make_unique<CommunityTableSource>(
              source, tableOptions(options_, input, file->source().isRegularFile(),
                                   pipeline_->readerWarnings()));
        }
        readDataSets(*reader, input, counts);
      } catch (const std::bad_alloc&) {
        std::string sentence = "out of memory while reading " + input.shown;
        if (lines && lines->lineNumber() > 0) sentence += onInputLine(lines->lineNumber());
        throw FatalDiagnostic("IO-12", sentence);
      } catch (const InputError& failure) {
        throw FatalDiagnostic("IO-09", "cannot read " + input.shown + ": " + failure.what());
      }
    } catch (const FatalDiagnostic& diagnostic) {
      return fail({setup_.diagnostics, diagnostic.line()});
    } catch (const std::bad_alloc&) {
      return fail({setup_.diagnostics, {}});
    }
    return !pipeline_->stopped();
  }

  // Hands every data set of `source` to the pipeline, numbering them on. A
  // diagnostic of the reading names the data set once its title is known, so
  // that it can be found among thousands, and the input when there are
  // several.
  void readDataSets(DataSetSource& source, const InputContext& input, bool counts) {
    Warnings& warnings = pipeline_->readerWarnings();
    for (;; ++number_) {
      try {
        warnings.setDataSet(number_, dataSet_);
        if (!source.next(dataSet_)) return;
      } catch (const FatalDiagnostic& diagnostic) {
        const bool titled = source.titleRead();
        if (titled && counts && dataSet_.trimmedTitle().empty()) {
          warnings.hintOfEmptyTitle(number_);
        }
        if (!titled) {
          if (input.inFile.empty()) throw;
          throw diagnostic.naming(input.inFile);
        }
        throw diagnostic.naming(describeDataSet(number_, dataSet_.trimmedTitle()) +
                                (input.inFile.empty() ? "" : ", " + input.inFile));
      }
      pipeline_->add({number_, dataSet_, source.lastLine(), input.inFile});
      if (pipeline_->stopped()) return;
    }
  }

  // The run ends with `failure`, after everything read before it.
  bool fail(RunFailure failure) {
    if (pipeline_) pipeline_->finish();
    lane_.fail(std::move(failure));
    return false;
  }

  const RunOptions& options_;
  OutputLane& lane_;
  const Concurrency concurrency_;
  const EstimationSetup setup_;
  // The one thing that carries over from data set to data set, and from
  // file to file: the values an answer leaves out are those of the data set
  // before.
  DataSet dataSet_;
  std::int64_t number_ = 1;
  std::optional<EstimationPipeline> pipeline_;
};

// The line that ends the run, after everything else: the report's on the
// results, a failure to write them and every other on the error stream.
void writeFailure(const RunFailure& failure, const RunOutputs& outputs) {
  // An empty line is memory that ran out where not even its line could be
  // made: at the start, or with every buffer taken.
  const std::string& line = failure.line.empty() ? "*ERR* IO-12 out of memory" : failure.line;
  if (failure.stream != Stream::kMessages) {
    try {
      outputs.results.write(line + "\r\n");
      return;
    } catch (const OutputError& error) {
      writeDiagnostic(outputs.errors, outputFailure(error));
      return;
    }
  }
  writeQuietly(outputs.errors, line + "\n");
}

}  // namespace

int run(const RunOptions& options, ByteSource& input, const RunOutputs& outputs,
        const Concurrency& concurrency) {
  std::optional<RunFailure> failure;
  bool anyFailed = false;
  try {
    OutputLane lane({outputs.results, outputs.prompts, outputs.errors},
                    concurrency.backgroundOutput);
    {
      Loop loop(options, lane, concurrency, &outputs.prompts == &outputs.results);
      try {
        loop.readAll(input);
      } catch (const std::bad_alloc&) {
        lane.fail({diagnosticsOf(options), {}});
      }
      anyFailed = loop.anyFailed();
    }
    failure = lane.finish();
  } catch (const std::bad_alloc&) {
    // Before anything was read: the lane, the first buffers.
    failure = RunFailure{diagnosticsOf(options), {}};
  }
  if (failure) {
    writeFailure(*failure, outputs);
    return 1;
  }
  return anyFailed ? 1 : 0;
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors) {
  return run(options, input, {output, output, errors}, concurrencyFor(availableCpus(), false));
}

int run(const RunOptions& options, ByteSource& input, ByteSink& output, ByteSink& errors,
        ByteSink& prompts) {
  return run(options, input, {output, prompts, errors}, concurrencyFor(availableCpus(), false));
}

int run(ByteSource& input, ByteSink& output, ByteSink& errors) {
  return run(RunOptions{}, input, output, errors);
}

}  // namespace jkspecies
