#include "console_io/output_lane.h"

#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Buffers kept for reuse at most: what the queue's bound holds, and a few to
// fill.
constexpr std::size_t kSpareBuffers = OutputLane::kQueueBound / OutputLane::kChunkCapacity + 8;

}  // namespace

OutputLane::OutputLane(Sinks sinks, bool background)
    : sinks_(sinks),
      outOfMemory_{Stream::kMessages, "*ERR* IO-12 out of memory while writing the output"} {
  // Room for every buffer kept: giving one back takes no memory.
  spare_.reserve(kSpareBuffers);
  if (!background) return;
  try {
    writer_ = std::thread([this] { writeInTurn(); });
  } catch (const std::system_error&) {
    // No thread: each append writes at once, as at a terminal.
  }
}

OutputLane::~OutputLane() {
  try {
    finish();
  } catch (...) {
    // Nothing may leave a destructor; finish() reports nothing it could not.
  }
}

ByteSink& OutputLane::sinkOf(Stream stream) const {
  switch (stream) {
    case Stream::kResults:
      return sinks_.results;
    case Stream::kPrompts:
      return sinks_.prompts;
    case Stream::kMessages:
      break;
  }
  return sinks_.messages;
}

void OutputLane::push(std::unique_lock<std::mutex>& lock, Entry entry) {
  if (writer_.joinable() && queued_ > kQueueBound) {
    // The writer is behind: wait for it rather than hold ever more.
    if (writerWaits_) writerWakes_.notify_one();
    ++waiting_;
    written_.wait(lock, [this] { return queued_ <= kQueueBound || queue_.empty() || closed_; });
    --waiting_;
    if (closed_) return giveBack(entry.chunk);
  }
  queued_ += entry.chunk.size;
  queue_.push_back(std::move(entry));
}

void OutputLane::deliver(std::unique_lock<std::mutex>& lock) {
  if (writer_.joinable()) {
    // Woken once for all that was appended together.
    if (writerWaits_ && !queue_.empty()) writerWakes_.notify_one();
    return;
  }
  if (writing_) return;
  // No writer thread, and no one writing: this thread writes what is queued,
  // its own entries and whatever others append meanwhile.
  writing_ = true;
  while (!queue_.empty()) {
    Entry next = std::move(queue_.front());
    queue_.pop_front();
    queued_ -= next.chunk.size;
    lock.unlock();
    writeEntry(next);
    lock.lock();
  }
  writing_ = false;
  if (waiting_ > 0) written_.notify_all();
}

void OutputLane::append(std::span<OutputChunk> chunks) {
  std::unique_lock lock(mutex_);
  try {
    for (OutputChunk& chunk : chunks) {
      if (closed_ || chunk.size == 0) {
        giveBack(chunk);
        continue;
      }
      push(lock, Entry{std::move(chunk), std::nullopt});
    }
    deliver(lock);
  } catch (const std::bad_alloc&) {
    // No room left even to queue a chunk: the run ends here, on a line made
    // beforehand.
    if (!lock.owns_lock()) lock.lock();
    failWithoutMemory(lock);
  }
}

void OutputLane::append(OutputChunk chunk) { append(std::span<OutputChunk>(&chunk, 1)); }

void OutputLane::append(Stream stream, std::string_view text) {
  if (text.empty()) return;
  OutputChunk chunk{stream, std::make_unique_for_overwrite<char[]>(text.size()), text.size(),
                    text.size()};
  std::memcpy(chunk.bytes.get(), text.data(), text.size());
  append(std::move(chunk));
}

void OutputLane::fail(RunFailure failure) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  stopped_.store(true, std::memory_order_release);
  try {
    // Pushed before the lane closes, so that no wait for room drops it.
    push(lock, Entry{OutputChunk{}, std::move(failure)});
    deliver(lock);
  } catch (const std::bad_alloc&) {
    if (!lock.owns_lock()) lock.lock();
    failWithoutMemory(lock);
  }
  closed_ = true;
  if (waiting_ > 0) written_.notify_all();
}

void OutputLane::failWithoutMemory(std::unique_lock<std::mutex>&) {
  if (!failure_) failure_ = std::move(outOfMemory_);
  stopped_.store(true, std::memory_order_release);
  closed_ = true;
  for (Entry& entry : queue_) giveBack(entry.chunk);
  queue_.clear();
  queued_ = 0;
  if (waiting_ > 0) written_.notify_all();
}

void OutputLane::writeInTurn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty() && !finishing_) {
      writerWaits_ = true;
      writerWakes_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
      writerWaits_ = false;
    }
    if (queue_.empty()) return;  // finishing, with everything written
    Entry next = std::move(queue_.front());
    queue_.pop_front();
    queued_ -= next.chunk.size;
    writing_ = true;
    lock.unlock();
    writeEntry(next);
    lock.lock();
    writing_ = false;
    if (waiting_ > 0) written_.notify_all();
  }
}

void OutputLane::writeEntry(Entry& entry) {
  {
    const std::lock_guard lock(mutex_);
    if (failure_) return giveBack(entry.chunk);  // after the run's failure: nothing more
  }
  if (entry.failure) return recordFailure(std::move(*entry.failure));
  OutputChunk& chunk = entry.chunk;
  try {
    sinkOf(chunk.stream).write({chunk.bytes.get(), chunk.size});
  } catch (const OutputError& error) {
    if (chunk.stream != Stream::kMessages) {
      try {
        recordFailure({Stream::kMessages, outputFailure(error).line()});
      } catch (const std::bad_alloc&) {
        std::unique_lock lock(mutex_);
        failWithoutMemory(lock);
      }
    }
  } catch (const std::bad_alloc&) {
    // The failure's own text could not be made.
    std::unique_lock lock(mutex_);
    failWithoutMemory(lock);
  }
  const std::lock_guard lock(mutex_);
  giveBack(chunk);
}

void OutputLane::recordFailure(RunFailure failure) {
  const std::lock_guard lock(mutex_);
  if (failure_) return;
  failure_ = std::move(failure);
  stopped_.store(true, std::memory_order_release);
  closed_ = true;
  // What waits is dropped: nothing after the failure goes out.
  for (Entry& entry : queue_) giveBack(entry.chunk);
  queue_.clear();
  queued_ = 0;
  if (waiting_ > 0) written_.notify_all();
}

void OutputLane::giveBack(OutputChunk& chunk) {
  if (chunk.bytes && chunk.capacity == kChunkCapacity && spare_.size() < kSpareBuffers) {
    spare_.push_back(std::move(chunk.bytes));
  }
  chunk.bytes.reset();
  chunk.size = 0;
}

std::unique_ptr<char[]> OutputLane::spareBuffer() {
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      std::unique_ptr<char[]> buffer = std::move(spare_.back());
      spare_.pop_back();
      return buffer;
    }
  }
  return std::make_unique_for_overwrite<char[]>(kChunkCapacity);
}

void OutputLane::waitUntilWritten() {
  std::unique_lock lock(mutex_);
  ++waiting_;
  written_.wait(lock, [this] { return queue_.empty() && !writing_; });
  --waiting_;
}

std::optional<RunFailure> OutputLane::finish() {
  {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    writerWakes_.notify_one();
    ++waiting_;
    written_.wait(lock, [this] { return queue_.empty() && !writing_; });
    --waiting_;
  }
  if (writer_.joinable()) writer_.join();
  const std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace jkspecies
