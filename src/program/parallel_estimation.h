// The data sets estimated and their results formatted on several threads,
// written in input order: the same bytes, on the output and on the error
// stream, as estimating each in turn on one thread.
//
// Each data set taken is copied into a batch; a full batch goes to one of the
// worker threads, whose own estimator, warnings and writer of the format
// write its results into buffers of their own and its messages into a text
// of the batch. What the caller's thread writes among the data sets, to the
// output (the dialogue's prompts) and to the messages (the reader's
// warnings), is kept in the batch in its place, so that the batch's bytes
// and messages are those that estimating in turn would give. The caller's
// thread writes each batch's messages, then
// hands its buffers to the output, strictly in batch order, as they come and
// in flush(): every message of a data set is on the error stream before any
// byte of a later data set's results. Only the caller's thread touches the
// output and the error stream. A batch that flush() finds unfinished, with
// none before it, the caller's thread estimates itself: a run of fewer data
// sets than a batch, or one that waits for its input after each, starts no
// thread.
//
// A failure (an OutputError of the output, or anything a worker throws: the
// report's failure, std::bad_alloc) is thrown once, from the take() or
// flush() that reaches it, after the bytes of every result before it and of
// the failing one's as far as they were written; from then on nothing more
// is written to the output, nothing of the data sets after it, and nothing
// more is thrown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console_io/byte_stream.h"
#include "console_io/message_buffer.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "output/result_writer.h"
#include "program/data_set_estimation.h"

namespace jkspecies {

// What one thread does to the data sets handed to it.
class DataSetWork {
 public:
  virtual ~DataSetWork() = default;
  // Estimates the data set, adds its messages to those held and writes its
  // result. Returns whether its computation failed.
  virtual bool process(const DataSetRead& read) = 0;
  // Adds messages written among the data sets, after those held.
  virtual void addMessages(std::string_view text) = 0;
  // Writes the messages held.
  virtual void flushMessages() = 0;
};

// Makes the work of one thread, its results to `output` and its messages to
// `messages`. What it writes to `output` as it is made (the CSV and TSV
// header) is the format's header.
using MakeDataSetWork =
    std::function<std::unique_ptr<DataSetWork>(RecordWriter& output, ByteSink& messages)>;

// The work of the program's threads: a DataSetEstimator (of data sets
// `fromDialogue` or not) with warnings (on or off as `warningsOn` says; hints
// always) and a writer of its own, made by `makeWriter`.
MakeDataSetWork estimatingWork(
    const Settings& settings, bool warningsOn, bool fromDialogue,
    std::function<std::unique_ptr<ResultWriter>(RecordWriter& output)> makeWriter);

class ParallelEstimation : public DataSetEstimation {
 public:
  // Enough data sets that handing a batch over costs little beside
  // estimating it; few enough that a batch's bytes are a few hundred
  // kilobytes at most in the usual rows.
  static constexpr std::size_t kBatchSize = 512;

  // Writes the header, from work made onto `output`, at once; then the
  // results through up to `workers` (at least 1) threads, each with work
  // made by `makeWork`, its header dropped. What the caller's thread writes
  // to `output` and to `messages` meanwhile is kept in its place among the
  // data sets, and goes where they wrote before (the output, the error
  // stream).
  ParallelEstimation(RecordWriter& output, MessageBuffer& messages, const MakeDataSetWork& makeWork,
                     std::size_t workers);
  // Ends the threads; results not yet written are dropped (flush() first).
  ~ParallelEstimation() override;
  ParallelEstimation(const ParallelEstimation&) = delete;
  ParallelEstimation& operator=(const ParallelEstimation&) = delete;

  void take(const DataSetRead& read) override;
  void flush() override;
  bool anyFailed() const override { return anyFailed_; }

 private:
  // A buffer of RecordWriter::kBufferSize bytes, the first `count` of them
  // whole lines of output.
  struct Chunk {
    std::unique_ptr<char[]> buffer;
    std::size_t count = 0;
  };
  // A data set taken, and where the caller's output and messages before it
  // end in its batch's `callerOutput` and `callerMessages`.
  struct Job {
    std::int64_t number = 0;
    std::optional<std::int64_t> lastLine;
    std::string_view inFile;
    std::size_t outputEnd = 0;
    std::size_t messagesEnd = 0;
    DataSet dataSet;
  };
  struct Batch {
    std::vector<Job> jobs;  // the first `count` of them taken
    std::size_t count = 0;
    // Written by the caller among the data sets.
    std::string callerOutput;
    std::string callerMessages;
    std::string messages;       // every message, in order, as the worker wrote them
    std::vector<Chunk> chunks;  // the results as the worker wrote them
    std::size_t failures = 0;   // of the data sets' computations
    std::exception_ptr failure;
    bool done = false;
  };
  class Worker;
  // Where the caller's output goes while the pool is there.
  class CallerOutput : public ByteSink {
   public:
    explicit CallerOutput(ParallelEstimation& pool) : pool_(pool) {}
    void write(std::span<const char> bytes) override { pool_.placeOutput(bytes); }
    void drain() override { pool_.drainOutput(); }

   private:
    ParallelEstimation& pool_;
  };
  // Where the caller's messages go while the pool is there.
  class CallerMessages : public ByteSink {
   public:
    explicit CallerMessages(ParallelEstimation& pool) : pool_(pool) {}
    void write(std::span<const char> bytes) override { pool_.placeMessages(bytes); }

   private:
    ParallelEstimation& pool_;
  };

  // Whether results or messages are held that come before what the caller
  // writes now.
  bool holdsAny() const {
    return filling_ || !inOrder_.empty() || !messagesAhead_.empty() || !outputAhead_.empty();
  }
  // The caller's output: into the batch being filled, or ahead of the next
  // one, written at the next flush() at the latest; after a failure,
  // dropped. The caller's messages: the same, but with nothing before them
  // still to write, straight to the error stream.
  void placeOutput(std::span<const char> bytes);
  void placeMessages(std::span<const char> bytes);
  // Waits for the output to deliver what it was given, once nothing is held.
  void drainOutput();
  // The batch to copy the next data set into.
  Batch& filling();
  // Hands the batch being filled to the workers, starting them at the first.
  void submit();
  // Starts the worker threads, as many as can be started.
  void startWorkers();
  // Estimates and writes the batch on the caller's thread.
  void writeDirectly(Batch& batch);
  // Writes out the batches at the front of the order that are done; with
  // `wait`, waits for the first one at least.
  void writeFinished(bool wait);
  // Writes out one batch's messages and bytes; throws its failure.
  void writeOut(Batch& batch);
  // A buffer for a worker to fill, one given back by the output if there is one.
  std::unique_ptr<char[]> spareBuffer();
  // A worker thread: estimates the batches handed over until stopped.
  void work(Worker& worker);
  // Ends the threads.
  void stop();

  RecordWriter& output_;
  MessageBuffer& messages_;
  CallerOutput callerOutput_{*this};
  CallerMessages callerMessages_{*this};
  ByteSink* results_;  // where `output_` wrote before
  ByteSink* errors_;   // where `messages_` wrote before; none: it holds nothing
  MakeDataSetWork makeWork_;
  const std::size_t workerCount_;
  std::vector<std::unique_ptr<Batch>> batches_;
  // The caller's thread's alone.
  Batch* filling_ = nullptr;    // the batch data sets are copied into
  std::deque<Batch*> inOrder_;  // handed over, not yet written out, in order
  std::vector<Batch*> free_;
  // The caller's, before the next batch's data sets.
  std::string outputAhead_;
  std::string messagesAhead_;
  std::unique_ptr<Worker> direct_;  // the work on the caller's thread, once needed
  bool failed_ = false;             // a failure has been thrown
  bool anyFailed_ = false;
  std::mutex mutex_;
  std::condition_variable toFormat_;
  std::condition_variable formatted_;
  // Under the lock: the batches handed over and not yet taken by a worker,
  // each batch's `done`, the buffers to fill again, and whether the workers
  // are to stop.
  std::deque<Batch*> queue_;
  std::vector<std::unique_ptr<char[]>> spare_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace jkspecies
