// The one way out of the program: everything it writes, to the results, the
// prompts and the error stream, is a chunk of bytes appended to one queue in
// order, and each chunk is written whole before the next is begun. So on one
// pipe (2>&1) every message comes out where it was appended among the
// results, and no line of one stream is ever cut by the other.
//
// The chunks are written by a thread of the lane's own, so that the output
// is written while the program goes on; or, where the lane has none (at a
// terminal, on one CPU, or where no thread can be made), by the appending
// thread at once. What waits to be written is bounded: an append waits while
// the queue holds more than kQueueBound bytes.
//
// A run's failure is recorded once, at its place in the order: a write to
// the results or the prompts that fails (with the error of the failing call
// itself), or a failure appended by the program (a diagnostic that ends the
// run). The first in the order is the run's; nothing appended after it is
// written. A failure to write the error stream is not one: nowhere is left
// to report it, and the exit status still tells.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console_io/byte_stream.h"

namespace jkspecies {

enum class Stream : std::uint8_t { kResults, kPrompts, kMessages };

// Bytes for one stream. Their buffer is one of kChunkCapacity bytes (from
// OutputLane::spareBuffer(), given back once written) or, for a chunk built
// elsewhere, one of its own size.
struct OutputChunk {
  Stream stream = Stream::kResults;
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// The line that reports why a run ended, and the stream it goes to, after
// everything before it: a diagnostic on the results (the report's) or on the
// error stream.
struct RunFailure {
  Stream stream = Stream::kMessages;
  std::string line;  // without its line end
};

// A cache line: what the threads write is kept apart from what the others
// read, so that no core takes a line from another for a field it does not
// share.
inline constexpr std::size_t kCacheLine = 64;

class alignas(kCacheLine) OutputLane {
 public:
  // The chunks' buffers, as large as the results' buffer of a RecordWriter.
  static constexpr std::size_t kChunkCapacity = std::size_t{1} << 18;
  static constexpr std::size_t kQueueBound = std::size_t{2} << 20;

  struct Sinks {
    ByteSink& results;
    ByteSink& prompts;  // may be `results`
    ByteSink& messages;
  };

  // Writes to `sinks` from a thread of its own where `background` (and one
  // can be made), else on the appending thread.
  OutputLane(Sinks sinks, bool background);
  // Writes what is still queued and ends the thread (finish() first to learn
  // of a failure).
  ~OutputLane();
  OutputLane(const OutputLane&) = delete;
  OutputLane& operator=(const OutputLane&) = delete;

  // Appends the chunks, in order; an empty one is dropped. Nothing is
  // appended after a failure. Safe from any thread; the order is that of the
  // calls.
  void append(std::span<OutputChunk> chunks);
  void append(OutputChunk chunk);
  // A copy of `text` as a chunk of `stream`.
  void append(Stream stream, std::string_view text);

  // The run fails here: `failure` is the run's unless one comes before it in
  // the order; nothing after it is written.
  void fail(RunFailure failure);

  // Whether a failure has been appended or met: whoever produces output may
  // stop.
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }

  // Returns once every chunk appended so far has been written (or dropped
  // after a failure): before the program waits for input.
  void waitUntilWritten();

  // Writes everything appended and ends the writing; returns the run's
  // failure, if it has one. Nothing may be appended after it.
  std::optional<RunFailure> finish();

  // A buffer of kChunkCapacity bytes to fill: one already written, or a new
  // one.
  std::unique_ptr<char[]> spareBuffer();

  // Whether a thread writes the chunks.
  bool writesInBackground() const { return writer_.joinable(); }

 private:
  struct Entry {
    OutputChunk chunk;
    std::optional<RunFailure> failure;  // a failure at this place, instead of a chunk
  };

  void writeInTurn();
  // Writes one entry (without the lock); a failure becomes the run's.
  void writeEntry(Entry& entry);
  void recordFailure(RunFailure failure);
  // Under the lock: memory ran out in the lane itself; the run's failure is
  // the one made beforehand, and nothing more is written.
  void failWithoutMemory(std::unique_lock<std::mutex>& lock);
  void giveBack(OutputChunk& chunk);
  ByteSink& sinkOf(Stream stream) const;
  // Under the lock: queues the entry, waiting for room where a writer thread
  // is behind; deliver() then has what was queued written.
  void push(std::unique_lock<std::mutex>& lock, Entry entry);
  void deliver(std::unique_lock<std::mutex>& lock);

  Sinks sinks_;
  alignas(kCacheLine) mutable std::mutex mutex_;
  std::condition_variable writerWakes_;  // for the writer thread, where writerWaits_
  std::condition_variable written_;      // for those that wait on the writing
  bool writerWaits_ = false;
  int waiting_ = 0;
  std::deque<Entry> queue_;
  std::size_t queued_ = 0;  // bytes in the queue
  bool writing_ = false;    // an entry is out of the queue, being written
  bool finishing_ = false;
  bool closed_ = false;  // a failure has been appended: nothing more is taken
  std::atomic<bool> stopped_{false};
  std::optional<RunFailure> failure_;  // the first met, in order
  // Made beforehand: the failure to report where no memory is left to make one.
  RunFailure outOfMemory_;
  std::vector<std::unique_ptr<char[]>> spare_;
  std::thread writer_;
  // The end of the lane's lines: the object after it begins on a line of
  // its own.
  [[maybe_unused]] alignas(kCacheLine) char end_ = 0;
};

}  // namespace jkspecies
