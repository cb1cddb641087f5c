#include "program/parallel_estimation.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>

#include "program/data_set_estimator.h"

namespace jkspecies {

namespace {

// Batches enough that every worker has one to estimate while the caller fills
// the next and writes out the one before.
std::size_t batchCount(std::size_t workers) { return 2 * workers + 1; }

// The program's work: warnings into a buffer of their own, written to the
// batch's messages.
class EstimatingWork : public DataSetWork {
 public:
  EstimatingWork(const Settings& settings, bool warningsOn, bool fromDialogue,
                 std::unique_ptr<ResultWriter> writer, ByteSink& messages)
      : warnings_(warningsOn ? &messages : nullptr, &messages),
        writer_(std::move(writer)),
        estimator_(settings, warnings_, *writer_, fromDialogue) {}

  bool process(const DataSetRead& read) override { return estimator_.estimate(read); }
  void addMessages(std::string_view text) override { warnings_.messages().append(text); }
  void flushMessages() override { warnings_.flush(); }

 private:
  Warnings warnings_;
  std::unique_ptr<ResultWriter> writer_;
  DataSetEstimator estimator_;
};

}  // namespace

MakeDataSetWork estimatingWork(
    const Settings& settings, bool warningsOn, bool fromDialogue,
    std::function<std::unique_ptr<ResultWriter>(RecordWriter& output)> makeWriter) {
  return [settings, warningsOn, fromDialogue, makeWriter = std::move(makeWriter)](
             RecordWriter& output, ByteSink& messages) {
    return std::make_unique<EstimatingWork>(settings, warningsOn, fromDialogue, makeWriter(output),
                                            messages);
  };
}

// A thread's own work, writing into the batch it estimates.
class ParallelEstimation::Worker : private ByteSink {
 public:
  Worker(ParallelEstimation& pool, const MakeDataSetWork& makeWork) : pool_(pool) {
    work_ = makeWork(records_, messages_);
    // What the writer wrote as it was made, the header, is the output's own.
    records_.flush();
  }

  // Estimates the batch's data sets, its messages into its text and its
  // results into its chunks; a failure is kept in the batch, after the bytes
  // of the results before it.
  void estimate(Batch& batch) {
    // After a failure only later batches come, which are never written.
    if (broken_) return;
    chunks_ = &batch.chunks;
    messages_.into(batch.messages);
    try {
      Place from;
      for (std::size_t i = 0; i < batch.count; ++i) {
        const Job& job = batch.jobs[i];
        addCallers(batch, from, {job.outputEnd, job.messagesEnd});
        if (work_->process({job.number, job.dataSet, job.lastLine, job.inFile})) {
          ++batch.failures;
        }
      }
      addCallers(batch, from, {batch.callerOutput.size(), batch.callerMessages.size()});
      work_->flushMessages();
      records_.flush();
    } catch (...) {
      batch.failure = std::current_exception();
      broken_ = true;
      try {
        work_->flushMessages();
        records_.flush();
      } catch (...) {
        // The first failure is the one to report.
      }
    }
  }

 private:
  // Appends what is written to it to the messages of the batch estimated.
  class Messages : public ByteSink {
   public:
    void write(std::span<const char> bytes) override {
      if (text_) text_->append(bytes.data(), bytes.size());
    }
    void into(std::string& text) { text_ = &text; }

   private:
    std::string* text_ = nullptr;  // none: what is written is dropped
  };

  // Where the caller's output and messages before a data set end.
  struct Place {
    std::size_t output = 0;
    std::size_t messages = 0;
  };

  // What the caller wrote from `from` up to `to`, in its place.
  void addCallers(const Batch& batch, Place& from, Place to) {
    if (to.output != from.output) {
      records_.writeBytes(
          std::string_view(batch.callerOutput).substr(from.output, to.output - from.output));
    }
    if (to.messages != from.messages) {
      work_->addMessages(std::string_view(batch.callerMessages)
                             .substr(from.messages, to.messages - from.messages));
    }
    from = to;
  }

  // The writer's buffer, full, becomes a chunk of the batch; a spare one
  // takes its place.
  // The lines are kept even when no spare buffer can be had: they come before
  // the failure.
  void handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity, std::size_t count) override {
    static_cast<void>(capacity);
    if (!chunks_) return;
    chunks_->emplace_back();
    chunks_->back() = {std::move(buffer), count};
    buffer = pool_.spareBuffer();
  }
  // A line longer than the writer's buffer, in chunks of their own.
  void write(std::span<const char> bytes) override {
    if (!chunks_) return;
    while (!bytes.empty()) {
      const std::size_t count = std::min(bytes.size(), RecordWriter::kBufferSize);
      Chunk chunk{pool_.spareBuffer(), count};
      std::memcpy(chunk.buffer.get(), bytes.data(), count);
      chunks_->push_back(std::move(chunk));
      bytes = bytes.subspan(count);
    }
  }

  ParallelEstimation& pool_;
  std::vector<Chunk>* chunks_ = nullptr;  // none: what is written is dropped
  bool broken_ = false;                   // a failure has left the work unusable
  Messages messages_;
  RecordWriter records_{*this};
  std::unique_ptr<DataSetWork> work_;
};

ParallelEstimation::ParallelEstimation(RecordWriter& output, MessageBuffer& messages,
                                       const MakeDataSetWork& makeWork, std::size_t workers)
    : output_(output),
      messages_(messages),
      results_(nullptr),
      errors_(nullptr),
      makeWork_(makeWork),
      workerCount_(std::max<std::size_t>(workers, 1)) {
  // The header, as work made onto the output writes it.
  static_cast<void>(makeWork(output, callerMessages_));
  output_.flush();
  results_ = &output_.redirect(callerOutput_);
  messages_.flush();
  errors_ = messages_.redirect(&callerMessages_);
  // A buffer that writes nowhere holds nothing to place.
  if (!errors_) messages_.redirect(nullptr);
}

ParallelEstimation::~ParallelEstimation() {
  stop();
  if (failed_) {
    // What the caller wrote for the data sets after the failure is dropped.
    try {
      output_.flush();
    } catch (...) {
      // Nothing may leave a destructor.
    }
  }
  // Whatever the caller writes from now on comes after everything here.
  output_.redirect(*results_);
  if (errors_) messages_.redirect(errors_);
}

void ParallelEstimation::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  toFormat_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ParallelEstimation::placeOutput(std::span<const char> bytes) {
  if (failed_) return;
  // Never straight through, even with nothing held: the output's writes
  // then fall where the batches' bytes do, whatever the threads' timing.
  (filling_ ? filling_->callerOutput : outputAhead_).append(bytes.data(), bytes.size());
}

void ParallelEstimation::placeMessages(std::span<const char> bytes) {
  if (failed_ || !holdsAny()) {
    errors_->write(bytes);
    return;
  }
  (filling_ ? filling_->callerMessages : messagesAhead_).append(bytes.data(), bytes.size());
}

void ParallelEstimation::drainOutput() {
  if (!failed_ && !holdsAny()) results_->drain();
}

void ParallelEstimation::take(const DataSetRead& read) {
  if (failed_) return;
  // What the caller wrote so far comes before this data set's.
  output_.flush();
  messages_.flush();
  Batch& batch = filling();
  if (batch.count == batch.jobs.size()) batch.jobs.emplace_back();
  Job& job = batch.jobs[batch.count];
  job.number = read.number;
  job.lastLine = read.lastLine;
  job.inFile = read.inFile;
  job.outputEnd = batch.callerOutput.size();
  job.messagesEnd = batch.callerMessages.size();
  copyReadValues(read.dataSet, job.dataSet);
  if (++batch.count == kBatchSize) {
    submit();
    writeFinished(false);
  }
}

void ParallelEstimation::flush() {
  if (failed_) return;
  output_.flush();
  messages_.flush();
  while (!inOrder_.empty()) writeFinished(true);
  if (filling_) writeDirectly(*std::exchange(filling_, nullptr));
  if (!messagesAhead_.empty()) {
    writeQuietly(*errors_, messagesAhead_);
    messagesAhead_.clear();
  }
  if (!outputAhead_.empty()) {
    const std::string ahead = std::exchange(outputAhead_, {});
    try {
      results_->write(ahead);
    } catch (...) {
      failed_ = true;
      throw;
    }
  }
}

void ParallelEstimation::writeDirectly(Batch& batch) {
  free_.push_back(&batch);
  try {
    if (!direct_) direct_ = std::make_unique<Worker>(*this, makeWork_);
  } catch (...) {
    failed_ = true;
    throw;
  }
  direct_->estimate(batch);
  writeOut(batch);
}

ParallelEstimation::Batch& ParallelEstimation::filling() {
  if (filling_) return *filling_;
  if (free_.empty()) {
    if (batches_.size() < batchCount(workerCount_)) {
      batches_.push_back(std::make_unique<Batch>());
      batches_.back()->jobs.reserve(kBatchSize);
      free_.push_back(batches_.back().get());
    } else {
      writeFinished(true);
    }
  }
  filling_ = free_.back();
  free_.pop_back();
  filling_->count = 0;
  filling_->failures = 0;
  filling_->callerOutput.clear();
  filling_->callerOutput.swap(outputAhead_);
  filling_->callerMessages.clear();
  filling_->callerMessages.swap(messagesAhead_);
  return *filling_;
}

void ParallelEstimation::submit() {
  if (threads_.empty()) startWorkers();
  Batch* const batch = std::exchange(filling_, nullptr);
  if (threads_.empty()) {
    writeDirectly(*batch);
    return;
  }
  batch->done = false;
  batch->failure = nullptr;
  inOrder_.push_back(batch);
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(batch);
  }
  toFormat_.notify_one();
}

void ParallelEstimation::startWorkers() {
  while (workers_.size() < workerCount_) {
    workers_.push_back(std::make_unique<Worker>(*this, makeWork_));
  }
  try {
    for (const std::unique_ptr<Worker>& worker : workers_) {
      threads_.emplace_back([this, &worker = *worker] { work(worker); });
    }
  } catch (const std::system_error&) {
    // The threads there are do the work, or the caller's alone.
  }
}

void ParallelEstimation::writeFinished(bool wait) {
  while (!inOrder_.empty()) {
    Batch* const first = inOrder_.front();
    {
      std::unique_lock lock(mutex_);
      if (wait) {
        formatted_.wait(lock, [first] { return first->done; });
      } else if (!first->done) {
        return;
      }
    }
    wait = false;
    inOrder_.pop_front();
    free_.push_back(first);
    writeOut(*first);
  }
}

void ParallelEstimation::writeOut(Batch& batch) {
  if (!batch.messages.empty()) {
    writeQuietly(*errors_, batch.messages);
    batch.messages.clear();
  }
  try {
    for (Chunk& chunk : batch.chunks) {
      results_->handOver(chunk.buffer, RecordWriter::kBufferSize, chunk.count);
    }
  } catch (...) {
    failed_ = true;
    throw;
  }
  {
    const std::lock_guard lock(mutex_);
    for (Chunk& chunk : batch.chunks) spare_.push_back(std::move(chunk.buffer));
  }
  batch.chunks.clear();
  if (batch.failures > 0) anyFailed_ = true;
  if (batch.failure) {
    failed_ = true;
    std::rethrow_exception(batch.failure);
  }
}

std::unique_ptr<char[]> ParallelEstimation::spareBuffer() {
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<char[]> buffer = std::move(spare_.back());
      spare_.pop_back();
      return buffer;
    }
  }
  return std::make_unique_for_overwrite<char[]>(RecordWriter::kBufferSize);
}

void ParallelEstimation::work(Worker& worker) {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      toFormat_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = queue_.front();
      queue_.pop_front();
    }
    worker.estimate(*batch);
    {
      const std::lock_guard lock(mutex_);
      batch->done = true;
    }
    formatted_.notify_one();
  }
}

}  // namespace jkspecies
