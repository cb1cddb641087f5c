#include "output/parallel_writer.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>

#include "console_io/byte_stream.h"

namespace jkspecies {

namespace {

// Batches enough that every worker has one to format while the caller fills
// the next and writes out the one before.
std::size_t batchCount(std::size_t workers) { return 2 * workers + 1; }

}  // namespace

// A thread's own writer of the format, writing into the batch it formats.
class ParallelWriter::Worker : private ByteSink {
 public:
  Worker(ParallelWriter& pool, const MakeResultWriter& makeWriter) : pool_(pool) {
    writer_ = makeWriter(records_);
    // What the writer wrote as it was made, the header, is the output's own.
    records_.flush();
  }

  // Writes the batch's results into its chunks; a failure is kept in the
  // batch, after the bytes of the results before it.
  void format(Batch& batch) {
    // After a failure only later batches come, which are never written.
    if (broken_) return;
    chunks_ = &batch.chunks;
    try {
      for (std::size_t i = 0; i < batch.count; ++i) writer_->write(batch.results[i].view());
      records_.flush();
    } catch (...) {
      batch.failure = std::current_exception();
      broken_ = true;
      try {
        records_.flush();
      } catch (...) {
        // The first failure is the one to report.
      }
    }
  }

 private:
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

  ParallelWriter& pool_;
  std::vector<Chunk>* chunks_ = nullptr;  // none: what is written is dropped
  bool broken_ = false;                   // a failure has left the writer unusable
  RecordWriter records_{*this};
  std::unique_ptr<ResultWriter> writer_;
};

ParallelWriter::ParallelWriter(RecordWriter& output, const MakeResultWriter& makeWriter,
                               std::size_t workers)
    : output_(output),
      makeWriter_(makeWriter),
      workerCount_(std::max<std::size_t>(workers, 1)),
      direct_(makeWriter(output)) {}

ParallelWriter::~ParallelWriter() { stop(); }

void ParallelWriter::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  toFormat_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ParallelWriter::write(const DataSetResult& result) {
  if (failed_) return;
  Batch& batch = filling();
  if (batch.count == batch.results.size()) batch.results.emplace_back();
  batch.results[batch.count].assign(result);
  if (++batch.count == kBatchSize) {
    submit();
    writeFinished(false);
  }
}

void ParallelWriter::flush() {
  if (failed_) return;
  while (!inOrder_.empty()) writeFinished(true);
  if (filling_) writeDirectly(*std::exchange(filling_, nullptr));
}

void ParallelWriter::writeDirectly(Batch& batch) {
  free_.push_back(&batch);
  try {
    for (std::size_t i = 0; i < batch.count; ++i) direct_->write(batch.results[i].view());
  } catch (...) {
    failed_ = true;
    throw;
  }
}

ParallelWriter::Batch& ParallelWriter::filling() {
  if (filling_) return *filling_;
  if (free_.empty()) {
    if (batches_.size() < batchCount(workerCount_)) {
      batches_.push_back(std::make_unique<Batch>());
      batches_.back()->results.reserve(kBatchSize);
      free_.push_back(batches_.back().get());
    } else {
      writeFinished(true);
    }
  }
  filling_ = free_.back();
  free_.pop_back();
  filling_->count = 0;
  return *filling_;
}

void ParallelWriter::submit() {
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

void ParallelWriter::startWorkers() {
  while (workers_.size() < workerCount_) {
    workers_.push_back(std::make_unique<Worker>(*this, makeWriter_));
  }
  try {
    for (const std::unique_ptr<Worker>& worker : workers_) {
      threads_.emplace_back([this, &worker = *worker] { work(worker); });
    }
  } catch (const std::system_error&) {
    // The threads there are do the work, or the caller's alone.
  }
}

void ParallelWriter::writeFinished(bool wait) {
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

void ParallelWriter::writeOut(Batch& batch) {
  try {
    for (Chunk& chunk : batch.chunks) output_.handOver(chunk.buffer, chunk.count);
  } catch (...) {
    failed_ = true;
    throw;
  }
  {
    const std::lock_guard lock(mutex_);
    for (Chunk& chunk : batch.chunks) spare_.push_back(std::move(chunk.buffer));
  }
  batch.chunks.clear();
  if (batch.failure) {
    failed_ = true;
    std::rethrow_exception(batch.failure);
  }
}

std::unique_ptr<char[]> ParallelWriter::spareBuffer() {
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

void ParallelWriter::work(Worker& worker) {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      toFormat_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = queue_.front();
      queue_.pop_front();
    }
    worker.format(*batch);
    {
      const std::lock_guard lock(mutex_);
      batch->done = true;
    }
    formatted_.notify_one();
  }
}

}  // namespace jkspecies
