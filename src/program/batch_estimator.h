// What one thread does to a batch of data sets: for each, its values checked
// (the warnings), its estimate computed, a hint where a failure has a likely
// cause in the data, and its result written by the run's format; the
// reader's prompts and messages put back in their places. The batch's output
// is its messages, then its results (and prompts), as chunks for the lane:
// every message of a data set comes before any byte of a later one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console_io/output_lane.h"
#include "console_io/record_writer.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"
#include "program/data_set_batch.h"

namespace jkspecies {

// Makes the writer of the run's format onto `output`.
using MakeResultWriter = std::function<std::unique_ptr<ResultWriter>(RecordWriter& output)>;

// What every thread's estimation shares: the run's settings and format.
struct EstimationSetup {
  Settings settings;
  bool warningsOn = false;  // warnings of the data (hints are always on)
  // Chao's estimate and ACE/ICE are computed for each data set (the formats
  // that show them).
  bool richness = false;
  // The data sets are typed in the dialogue, where an empty title is likely
  // a blank line between data sets.
  bool fromDialogue = false;
  // The prompts go to the results' stream (no -o FILE): they are written
  // among the results as they are.
  bool promptsWithResults = true;
  // Where the run's diagnostics go: the results in the report, else the
  // error stream.
  Stream diagnostics = Stream::kMessages;
  MakeResultWriter makeWriter;
};

// On cache lines of its own: one worker writes it all the time.
class alignas(kCacheLine) BatchEstimator {
 public:
  // Takes its buffers from `lane`, which must outlive it.
  BatchEstimator(const EstimationSetup& setup, OutputLane& lane);

  // Estimates the batch's data sets and makes its output. A failure that
  // ends the run (the report's, memory that ran out) stops it there, after
  // the output of the data sets before and of the failing one as far as it
  // went.
  void estimate(DataSetBatch& batch);

 private:
  // Takes a writer's full buffers as chunks of the batch being made.
  class Chunks : public ByteSink {
   public:
    Chunks(OutputLane& lane, Stream stream) : lane_(lane), stream_(stream) {}
    void write(std::span<const char> bytes) override;
    void handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity,
                  std::size_t count) override;
    void into(std::vector<OutputChunk>* chunks) { chunks_ = chunks; }

   private:
    OutputLane& lane_;
    Stream stream_;
    std::vector<OutputChunk>* chunks_ = nullptr;
  };
  // Appends the messages to the text of the batch being made.
  class Messages : public ByteSink {
   public:
    void write(std::span<const char> bytes) override { text_->append(bytes.data(), bytes.size()); }
    void into(std::string* text) { text_ = text; }

   private:
    std::string* text_ = nullptr;
  };

  // Returns whether the run goes on.
  bool estimateOne(DataSetBatch& batch, const DataSetBatch::Entry& entry);
  // What the reader wrote from `from` to `to` in its texts, in its place.
  void putReaderOutput(DataSetBatch& batch, std::size_t& promptsFrom, std::size_t promptsTo,
                       std::size_t& messagesFrom, std::size_t messagesTo);
  void failOutOfMemory(DataSetBatch& batch, const DataSetBatch::Entry* entry);

  const EstimationSetup& setup_;
  OutputLane& lane_;
  EstimatorSet estimators_;
  double quantile_;  // z of the intervals of Chao's estimate and ACE/ICE
  Messages messages_;
  Warnings warnings_;
  Chunks chunks_;
  RecordWriter results_;
  std::unique_ptr<ResultWriter> writer_;
  // The prompts, where they have a stream of their own (-o FILE).
  Chunks promptChunks_;
  std::optional<RecordWriter> prompts_;
  std::string messageText_;  // the batch's messages, as they are made
};

}  // namespace jkspecies
