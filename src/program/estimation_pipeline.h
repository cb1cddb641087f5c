// The data sets of a run, from the loop's thread that reads them to the
// output lane: copied into batches, each batch estimated and its output made
// by one of the worker threads (or by the loop's thread, where there are
// none, or where a batch is handed on before a read that may wait with
// nothing else under way), and appended to the lane strictly in batch order.
// What the reader writes among the data sets (the dialogue's prompts, its
// warnings and hints) goes into the batch being filled, in its place, through
// the prompt writer and the warnings the pipeline gives the reader.
//
// A batch whose estimation meets the run's failure appends it to the lane
// after its output; the lane then takes nothing more, and the pipeline stops
// (stopped()): the loop reads no further.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console_io/output_lane.h"
#include "console_io/record_writer.h"
#include "input/dialogue.h"
#include "input/warnings.h"
#include "program/batch_estimator.h"
#include "program/concurrency.h"
#include "program/data_set_batch.h"

namespace jkspecies {

class EstimationPipeline {
 public:
  // Appends the format's header (a writer's writeHeader()) to `lane` at once.
  EstimationPipeline(OutputLane& lane, const EstimationSetup& setup,
                     const Concurrency& concurrency);
  // Ends the threads; data sets not yet appended are dropped (finish() first).
  ~EstimationPipeline();
  EstimationPipeline(const EstimationPipeline&) = delete;
  EstimationPipeline& operator=(const EstimationPipeline&) = delete;

  // Where the reader writes its prompts, and its warnings and hints.
  PromptWriter& readerPrompts() { return readerPrompts_; }
  Warnings& readerWarnings() { return readerWarnings_; }

  // Copies the data set into the batch being filled, after what the reader
  // wrote before it; a full batch is handed on. Nothing once stopped().
  void add(const DataSetRead& read);

  // Everything added and written so far estimated, appended and delivered:
  // before the program waits for input.
  void flush();
  // Everything added and written so far estimated and appended: the end of
  // the run, or a diagnostic of the reading to come after it.
  void finish();

  // Whether the run has failed: nothing more will be written.
  bool stopped() const { return lane_.stopped(); }
  // Whether the computation of a data set written failed.
  bool anyFailed() const;

 private:
  // Puts the reader's messages into the batch being filled.
  class ReaderMessages : public ByteSink {
   public:
    explicit ReaderMessages(EstimationPipeline& pipeline) : pipeline_(pipeline) {}
    void write(std::span<const char> bytes) override;

   private:
    EstimationPipeline& pipeline_;
  };
  // Keeps the dialogue's prompts in the batch being filled, one byte each.
  class ReaderPrompts : public PromptWriter {
   public:
    explicit ReaderPrompts(EstimationPipeline& pipeline) : pipeline_(pipeline) {}
    void prompt(Prompt prompt) override;

   private:
    EstimationPipeline& pipeline_;
  };

  // On lines of its own: the loop's thread fills it, a worker estimates it.
  struct alignas(kCacheLine) Batch {
    DataSetBatch data;
    bool done = false;
  };

  // Puts what the reader's writers hold into the batch being filled.
  void captureReaderOutput();
  Batch& filling() {
    if (filling_) [[likely]]
      return *filling_;
    return takeFreeBatch();
  }
  Batch& takeFreeBatch();
  // Hands on the batch being filled, with what the reader wrote, if it holds
  // anything.
  void submit();
  // Starts one more worker, up to the run's number.
  void addWorker();
  // The failure of a batch that memory ran out for, naming its first data set.
  RunFailure outOfMemoryIn(const DataSetBatch& batch) const;
  void work(BatchEstimator& estimator);
  // The batch is estimated: it and those done after it are appended, in
  // order.
  void complete(Batch& batch);
  void appendToLane(Batch& batch);
  // Waits until every batch handed on is appended.
  void waitForAppended();
  void stop();

  OutputLane& lane_;
  const EstimationSetup setup_;
  const Concurrency concurrency_;
  ReaderMessages messageText_{*this};
  ReaderPrompts readerPrompts_{*this};
  Warnings readerWarnings_;
  std::vector<std::unique_ptr<Batch>> batches_;
  Batch* filling_ = nullptr;                // the loop's thread's alone
  std::unique_ptr<BatchEstimator> inTurn_;  // the loop's thread's, once needed
  std::vector<std::unique_ptr<BatchEstimator>> estimators_;
  std::vector<std::thread> threads_;
  bool workersFailed_ = false;  // no more can be made

  alignas(kCacheLine) mutable std::mutex mutex_;
  std::condition_variable workAvailable_;  // for the workers
  std::condition_variable loopWakes_;      // for the loop's thread, where loopWaits_
  bool loopWaits_ = false;
  // Under the lock: the batches handed on, in order, not yet appended; those
  // no worker has taken yet; those free to fill. Each holds room for every
  // batch, made at the start: handing a batch on takes no memory, so that
  // every batch handed on is appended, or fails, whatever memory is left.
  std::vector<Batch*> inOrder_;
  std::vector<Batch*> queue_;
  std::vector<Batch*> free_;
  bool appending_ = false;  // a thread is appending the done batches at the front
  bool stopping_ = false;
  std::size_t failedDataSets_ = 0;
  // The end of the threads' fields: what follows begins on a line of its own.
  [[maybe_unused]] alignas(kCacheLine) char end_ = 0;
};

}  // namespace jkspecies
