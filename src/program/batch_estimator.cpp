/*
 * Turns one batch of data sets into output chunks, reusing its buffers from batch to batch. For
 * each entry, the reader's messages and prompts up to that entry are put in first. The values are
 * then checked, the estimate computed and the result written through the format's writer into a
 * record buffer, whose full buffers become chunks without copying. Messages gather in a separate
 * string, which goes in front of the other chunks at the end. The sinks point at the current
 * batch, so they must be aimed at it before anything is written.
 */
#include "program/batch_estimator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"
#include "input/dialogue.h"

namespace jkspecies {

namespace {

// Chunks::handOver gives a full results buffer to the batch and puts a spare buffer of the lane in
// its place, so both kinds must have the same capacity.
static_assert(RecordWriter::kBufferSize == OutputLane::kChunkCapacity,
              "the results' buffers go along the lane as they are");

// Every species seen in one sample only (f_1 = S, the other classes empty):
// the tests between orders then divide by zero.
bool seenOnceEach(const DataSetHead& dataSet, std::span<const double> frequencies) {
  // One class alone leaves no other class to be empty, and a single species is too little to call
  // a pattern. For S = 12, the frequencies 12 0 0 match and 12 0 1 do not.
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
[[gnu::cold]] void hintOfTooFewSamples(Warnings& warnings, const DataSetHead& dataSet,
                                       std::span<const double> frequencies,
                                       std::optional<std::int64_t> line) {
  // At least one frequency must be nonzero, because highest - 1 is used as an index below, and the
  // samples must be set. For 20 5 0 3 0 the scan starts at 5, drops to 4 and reports f_4 = 3.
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

// The chunk owns its bytes, so the text may be cleared or reused afterwards. Its capacity is just
// the text's length, unlike that of a chunk made from a results buffer.
OutputChunk copyOf(Stream stream, std::string_view text) {
  OutputChunk chunk{stream, std::make_unique_for_overwrite<char[]>(text.size()), text.size(),
                    text.size()};
  if (!text.empty()) std::memcpy(chunk.bytes.get(), text.data(), text.size());
  return chunk;
}

}  // namespace

void BatchEstimator::Chunks::handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity,
                                      std::size_t count) {
  // The writer keeps an unused buffer, so flushing twice adds no empty chunk.
  if (count == 0) return;
  // The spare buffer first: should none be had, the lines stay where they
  // were, and the failure is the memory's.
  std::unique_ptr<char[]> spare = lane_.spareBuffer();
  chunks_->push_back({stream_, std::move(buffer), count, capacity});
  buffer = std::move(spare);
}

// The bytes belong to the caller, so they are copied here, where handOver moves the buffer itself.
void BatchEstimator::Chunks::write(std::span<const char> bytes) {
  // A row longer than the results' buffer: a chunk of its own.
  chunks_->push_back(copyOf(stream_, {bytes.data(), bytes.size()}));
}

// The order of the members matters: the warnings take the address of the messages, the results
// write to their chunks, and the format's writer is made onto the results. No sink has a
// destination until estimate() sets one.
BatchEstimator::BatchEstimator(const EstimationSetup& setup, OutputLane& lane)
    : setup_(setup),
      lane_(lane),
      estimators_(setup.settings),
      quantile_(intervalQuantile(setup.settings.level)),
      warnings_(setup.warningsOn ? &messages_ : nullptr, &messages_),
      chunks_(lane, Stream::kResults),
      results_(chunks_),
      writer_(setup.makeWriter(results_)),
      promptChunks_(lane, Stream::kPrompts) {
  if (!setup.promptsWithResults) prompts_.emplace(promptChunks_);
}

// The two `from` offsets are the caller's cursors and move up to the `to` offsets, so each stretch
// is put out once. With prompts ending at 2 and then at 5, the second call writes characters 2 to
// 4.
void BatchEstimator::putReaderOutput(DataSetBatch& batch, std::size_t& promptsFrom,
                                     std::size_t promptsTo, std::size_t& messagesFrom,
                                     std::size_t messagesTo) {
  if (messagesTo != messagesFrom) {
    warnings_.messages().append(
        std::string_view(batch.messages).substr(messagesFrom, messagesTo - messagesFrom));
    messagesFrom = messagesTo;
  }
  if (promptsTo == promptsFrom) return;
  const std::string_view prompts =
      std::string_view(batch.prompts).substr(promptsFrom, promptsTo - promptsFrom);
  promptsFrom = promptsTo;
  if (!prompts_) {
    // Each character of the batch's prompts is the code of one prompt, turned into its text only
    // here.
    for (const char prompt : prompts) writePrompt(results_, static_cast<Prompt>(prompt));
    return;
  }
  // In their place among the results, on a stream of their own.
  results_.flush();
  // The results were flushed first so that their chunk precedes the prompts' chunk; the flush
  // after the loop puts the prompts ahead of later results.
  for (const char prompt : prompts) writePrompt(*prompts_, static_cast<Prompt>(prompt));
  prompts_->flush();
}

// A data set that cannot be computed is counted and still written with its status, and the run
// goes on. Only a FatalDiagnostic from the writer gives false.
bool BatchEstimator::estimateOne(DataSetBatch& batch, const DataSetBatch::Entry& entry) {
  const DataSetHead& dataSet = entry.head;
  const std::span<const double> frequencies = batch.frequenciesOf(entry);
  warnings_.setDataSet(entry.number, dataSet, frequencies);
  warnings_.addTexts(batch.readerWarningsOf(entry));
  warnings_.checkValues(entry.lastLine);
  const Estimate estimate = estimators_(dataSet.S, frequencies, dataSet.samples, dataSet.form);
  if (!estimate.ok()) [[unlikely]] {
    ++batch.failedDataSets;
    // KO-01 (the finite form's tests stop instead, before the step whose
    // variance rounding makes negative first): the data is what to mend.
    if (seenOnceEach(dataSet, frequencies)) hintOfOneSampleEach(warnings_);
    // The hint reads the number of samples, so it must be known to be set here.
    if (estimate.status == "DS-04" && dataSet.samples && dataSet.form == CoefficientForm::kFinite) {
      hintOfTooFewSamples(warnings_, dataSet, frequencies, entry.lastLine);
    }
  }
  DataSetResult result{entry.number,
                       dataSet.trimmedTitle(),
                       dataSet.S,
                       dataSet.t,
                       frequencies,
                       estimate,
                       setup_.settings.alpha,
                       setup_.settings.level,
                       dataSet.samples,
                       dataSet.form,
                       {},
                       {},
                       {}};
  if (setup_.richness) {
    const RichnessData data = dataSet.richness
                                  ? *dataSet.richness
                                  : countsRichnessData(dataSet.S, frequencies, dataSet.samples);
    const RichnessEstimates richness =
        richnessEstimates(dataSet.S, frequencies, data, quantile_, estimate);
    result.chao = richness.chao;
    result.ace = richness.ace;
  }
  // This check reads the finished result, the richness estimates included, and the texts are taken
  // after it so that its warnings reach the writer too.
  warnings_.checkEstimate(entry.lastLine, result);
  result.warnings = warnings_.texts();
  try {
    writer_->write(result, std::string_view(dataSet.title.data(), dataSet.title.size()));
  } catch (const FatalDiagnostic& failure) {
    // The report's failure ends the run, naming the data set (and its input,
    // where there are several) so that it can be found among thousands.
    if (setup_.fromDialogue && dataSet.trimmedTitle().empty()) {
      warnings_.hintOfEmptyTitle(entry.number);
    }
    std::string place = describeDataSet(entry.number, dataSet.trimmedTitle());
    if (!entry.inFile.empty()) (place += ", ") += entry.inFile;
    batch.failure = RunFailure{setup_.diagnostics, failure.naming(place).line()};
    return false;
  }
  return true;
}

// Composing the line needs memory itself; should that fail as well, the failure is recorded with
// an empty line, so the run still ends.
void BatchEstimator::failOutOfMemory(DataSetBatch& batch, const DataSetBatch::Entry* entry) {
  try {
    std::string line = "*ERR* IO-12 out of memory while estimating ";
    line += entry ? describeDataSet(entry->number, entry->head.trimmedTitle()) : "the data sets";
    if (entry && !entry->inFile.empty()) (line += ", ") += entry->inFile;
    batch.failure = RunFailure{setup_.diagnostics, std::move(line)};
  } catch (const std::bad_alloc&) {
    batch.failure = RunFailure{setup_.diagnostics, {}};
  }
}

void BatchEstimator::estimate(DataSetBatch& batch) {
  messageText_.clear();
  messages_.into(&messageText_);
  chunks_.into(&batch.output);
  promptChunks_.into(&batch.output);
  // Names the data set at work for an out-of-memory line; it is null once the loop is done, when
  // the failure belongs to no single data set.
  const DataSetBatch::Entry* current = nullptr;
  try {
    std::size_t promptsFrom = 0;
    std::size_t messagesFrom = 0;
    bool goesOn = true;
    for (const DataSetBatch::Entry& entry : batch.taken()) {
      current = &entry;
      putReaderOutput(batch, promptsFrom, entry.promptsEnd, messagesFrom, entry.messagesEnd);
      goesOn = estimateOne(batch, entry);
      if (!goesOn) break;
    }
    current = nullptr;
    if (goesOn) {
      // What the reader wrote after the last data set, such as a final prompt, has no entry to
      // carry it. It is left out when the run stops early.
      putReaderOutput(batch, promptsFrom, batch.prompts.size(), messagesFrom,
                      batch.messages.size());
    }
    // Must come before messageText_ is looked at below, since buffered warnings reach it only by
    // this flush.
    warnings_.flush();
    results_.flush();
  } catch (const std::bad_alloc&) {
    failOutOfMemory(batch, current);
    try {
      warnings_.flush();
      results_.flush();
    } catch (...) {
      // The failure met first is the one to report.
    }
  }
  if (!messageText_.empty()) {
    // The batch's messages come before its results.
    try {
      batch.output.insert(batch.output.begin(), copyOf(Stream::kMessages, messageText_));
    } catch (const std::bad_alloc&) {
      // A failure recorded earlier is kept, as it is the one that stopped the batch.
      if (!batch.failure) failOutOfMemory(batch, nullptr);
    }
  }
}

}  // namespace jkspecies
