#include "output/parallel_writer.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "console_io/byte_stream.h"

namespace jkspecies {

namespace {

// Appends everything written to the string it is pointed at.
class StringSink : public ByteSink {
 public:
  void write(std::span<const char> bytes) override { target_->append(bytes.data(), bytes.size()); }
  void pointAt(std::string* target) { target_ = target; }

 private:
  std::string* target_ = nullptr;
};

// Handed to the output in pieces well below its buffer's size, so that they
// go through its buffer as its own lines do.
constexpr std::size_t kPieceSize = RecordWriter::kBufferSize / 4;

// Batches enough that every worker has one to format while the caller fills
// the next and writes out the one before.
std::size_t batchCount(std::size_t workers) { return 2 * workers + 1; }

}  // namespace

// A thread's own writer of the format, writing into the batch it formats.
class ParallelWriter::Worker {
 public:
  explicit Worker(const MakeResultWriter& makeWriter) {
    std::string header;
    sink_.pointAt(&header);
    writer_ = makeWriter(records_);
    records_.flush();
    sink_.pointAt(nullptr);
  }

  // Writes the batch's results into its bytes; a failure is kept in the
  // batch, after the bytes of the results before it.
  void format(Batch& batch) {
    batch.bytes.clear();
    sink_.pointAt(&batch.bytes);
    try {
      for (std::size_t i = 0; i < batch.count; ++i) writer_->write(batch.results[i].view());
      records_.flush();
    } catch (...) {
      batch.failure = std::current_exception();
      try {
        records_.flush();
      } catch (...) {
        // The first failure is the one to report.
      }
    }
  }

 private:
  StringSink sink_;
  RecordWriter records_{sink_};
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
    workers_.push_back(std::make_unique<Worker>(makeWriter_));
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
    std::string_view bytes = batch.bytes;
    while (!bytes.empty()) {
      const std::string_view piece = bytes.substr(0, kPieceSize);
      output_.writeBytes(piece);
      bytes.remove_prefix(piece.size());
    }
  } catch (...) {
    failed_ = true;
    throw;
  }
  if (batch.failure) {
    failed_ = true;
    std::rethrow_exception(batch.failure);
  }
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
