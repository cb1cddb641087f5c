// A writer that formats the results of the machine-readable formats on
// several threads and writes them in input order, the same bytes as the
// format's own writer writes. Each result is copied into a batch; a full
// batch goes to one of the worker threads, whose own writer of the format
// writes it into buffers of its own; the caller's thread hands those buffers
// to the output strictly in batch order, as they come, and in flush(), and
// gives the buffers it has back to the workers to fill again. Only the
// caller's thread touches the output, so the buffers, messages and sinks
// behind it stay as single-threaded as before. A batch that flush() finds
// unfinished, with none before it, the caller's thread writes itself: a run
// of fewer data sets than a batch, or one that waits for its input after
// each, starts no thread.
//
// A failure (an OutputError of the output, or anything a worker's writer
// throws, std::bad_alloc included) is thrown once, from the write() or
// flush() that reaches it, after the bytes of every result before it; from
// then on nothing more is written and nothing more is thrown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_io/record_writer.h"
#include "output/result_copy.h"
#include "output/result_writer.h"

namespace jkspecies {

// Makes a format's writer onto `output`. What the writer writes as it is
// made (the CSV and TSV header) is the format's header.
using MakeResultWriter = std::function<std::unique_ptr<ResultWriter>(RecordWriter& output)>;

class ParallelWriter : public ResultWriter {
 public:
  // Enough data sets that handing a batch over costs little beside writing it;
  // few enough that a batch's bytes are a few hundred kilobytes at most in
  // the usual rows.
  static constexpr std::size_t kBatchSize = 512;

  // Writes the header, from a writer made onto `output`, at once; then the
  // results through up to `workers` (at least 1) threads, each with a writer
  // made by `makeWriter` onto memory, its header dropped.
  ParallelWriter(RecordWriter& output, const MakeResultWriter& makeWriter, std::size_t workers);
  // Ends the threads; results not yet written are dropped (flush() first).
  ~ParallelWriter() override;
  ParallelWriter(const ParallelWriter&) = delete;
  ParallelWriter& operator=(const ParallelWriter&) = delete;

  void write(const DataSetResult& result) override;
  // Formats every result written so far and writes it to the output, before
  // it returns: before the program waits for input, before a diagnostic that
  // ends the run, at its end.
  void flush();

 private:
  // A buffer of RecordWriter::kBufferSize bytes, the first `count` of them
  // whole lines of output.
  struct Chunk {
    std::unique_ptr<char[]> buffer;
    std::size_t count = 0;
  };
  struct Batch {
    std::vector<ResultCopy> results;
    std::size_t count = 0;
    std::vector<Chunk> chunks;  // the results as the worker wrote them
    std::exception_ptr failure;
    bool done = false;
  };
  class Worker;

  // The batch to copy the next result into.
  Batch& filling();
  // Hands the batch being filled to the workers, starting them at the first.
  void submit();
  // Starts the worker threads, as many as can be started.
  void startWorkers();
  // Writes the batch's results to the output on the caller's thread.
  void writeDirectly(Batch& batch);
  // Writes out the batches at the front of the order that are done; with
  // `wait`, waits for the first one at least.
  void writeFinished(bool wait);
  // Writes out one batch's bytes; throws its failure.
  void writeOut(Batch& batch);
  // A buffer for a worker to fill, one given back by the output if there is one.
  std::unique_ptr<char[]> spareBuffer();
  // A worker thread: formats the batches handed over until stopped.
  void work(Worker& worker);
  // Ends the threads.
  void stop();

  RecordWriter& output_;
  MakeResultWriter makeWriter_;
  const std::size_t workerCount_;
  // The format's writer onto the output itself: it wrote the header.
  std::unique_ptr<ResultWriter> direct_;
  std::vector<std::unique_ptr<Batch>> batches_;
  // The caller's thread's alone.
  Batch* filling_ = nullptr;    // the batch results are copied into
  std::deque<Batch*> inOrder_;  // handed over, not yet written out, in order
  std::vector<Batch*> free_;
  bool failed_ = false;  // a failure has been thrown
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
