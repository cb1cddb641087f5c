#include "program/read_ahead_source.h"

#include <string_view>
#include <system_error>
#include <utility>

namespace jkspecies {

namespace {

// Copies what a data set read holds (copyReadValues); the copy that ends the
// source (its end or a failure) is whole, for the data set after it.
void copyDataSet(const DataSet& from, DataSet& to, bool whole) {
  if (whole) [[unlikely]] {
    to = from;
    return;
  }
  copyReadValues(from, to);
}

// Asks for the lines of `entry` that the taker reads: all but those of the
// frequencies above f_13, which few data sets have.
template <typename Entry>
void prefetch(const Entry& entry) {
  const char* const start = reinterpret_cast<const char*>(&entry);
  for (std::size_t line = 0; line < 4; ++line) __builtin_prefetch(start + 64 * line);
  __builtin_prefetch(&entry.dataSet.samples);
}

}  // namespace

ReadAheadSource::ReadAheadSource(const MakeSource& makeSource, const DataSet& dataSet,
                                 std::int64_t number, ReadAheadOutputs outputs)
    : readerDataSet_(dataSet),
      readerNumber_(number),
      promptWriter_(capturedPrompts_),
      readerWarnings_(outputs.warningsOn ? &capturedErrors_ : nullptr, &capturedErrors_),
      prompts_(outputs.prompts),
      errors_(outputs.errors) {
  source_ = makeSource(prompts_ != nullptr ? &promptWriter_ : nullptr, readerWarnings_);
  // Every entry made now: the reader then takes no memory as it goes but for
  // the texts.
  for (Batch& batch : batches_) batch.entries.resize(kBatchSize);
  try {
    reader_ = std::thread(&ReadAheadSource::readAll, this);
  } catch (const std::system_error&) {
    // No thread: next() reads each batch itself.
  }
}

ReadAheadSource::~ReadAheadSource() {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  freedOne_.notify_one();
  reader_.join();
}

bool ReadAheadSource::next(DataSet& dataSet) {
  if (ended_) return false;
  if (taking_ == nullptr || taken_ == taking_->count) takeBatch();
  const Batch& batch = *taking_;
  const std::size_t promptsStart = taken_ == 0 ? 0 : batch.entries[taken_ - 1].promptsEnd;
  const std::size_t errorsStart = taken_ == 0 ? 0 : batch.entries[taken_ - 1].errorsEnd;
  if (taken_ + kEntriesAhead < batch.count) prefetch(batch.entries[taken_ + kEntriesAhead]);
  const Entry& entry = batch.entries[taken_++];
  ended_ = !entry.read || entry.failure;
  titleRead_ = entry.titleRead;
  lastLine_ = entry.lastLine;
  copyDataSet(entry.dataSet, dataSet, ended_);
  if (entry.errorsEnd > errorsStart) {
    // Among the messages of the data sets before, in their order.
    errors_.append(
        std::string_view(batch.errors).substr(errorsStart, entry.errorsEnd - errorsStart));
  }
  if (prompts_ != nullptr && entry.promptsEnd > promptsStart) {
    prompts_->writeBytes(
        std::string_view(batch.prompts).substr(promptsStart, entry.promptsEnd - promptsStart));
  }
  if (entry.failure) std::rethrow_exception(entry.failure);
  return entry.read;
}

void ReadAheadSource::takeBatch() {
  taken_ = 0;
  if (!reader_.joinable()) {
    taking_ = &batches_[0];
    fill(*taking_);
    return;
  }
  std::unique_lock lock(mutex_);
  if (taking_ != nullptr) {
    --filled_;
    if (readerWaits_ && filled_ <= kRefillAt) freedOne_.notify_one();
  }
  if (filled_ == 0) {
    takerWaits_ = true;
    filledOne_.wait(lock, [this] { return filled_ > 0; });
    takerWaits_ = false;
  }
  taking_ = &batches_[nextBatch_];
  nextBatch_ = (nextBatch_ + 1) % kBatches;
}

void ReadAheadSource::readAll() {
  for (std::size_t at = 0;; at = (at + 1) % kBatches) {
    {
      std::unique_lock lock(mutex_);
      if (filled_ == kBatches) {
        readerWaits_ = true;
        freedOne_.wait(lock, [this] { return stopping_ || filled_ <= kRefillAt; });
        readerWaits_ = false;
      }
      if (stopping_) return;
    }
    const bool more = fill(batches_[at]);
    {
      const std::lock_guard lock(mutex_);
      ++filled_;
      if (takerWaits_) filledOne_.notify_one();
    }
    if (!more) return;
  }
}

bool ReadAheadSource::fill(Batch& batch) {
  batch.count = 0;
  batch.prompts.clear();
  batch.errors.clear();
  capturedPrompts_.into(batch.prompts);
  capturedErrors_.into(batch.errors);
  while (batch.count < kBatchSize) {
    if (!readOne(batch)) return false;
  }
  return true;
}

bool ReadAheadSource::readOne(Batch& batch) {
  Entry& entry = batch.entries[batch.count++];
  entry.read = false;
  entry.failure = nullptr;
  try {
    readerWarnings_.setDataSet(readerNumber_, readerDataSet_);
    entry.read = source_->next(readerDataSet_);
    ++readerNumber_;
    // The prompts and messages written while reading, into the batch.
    promptWriter_.flush();
    readerWarnings_.flush();
  } catch (...) {
    entry.failure = std::current_exception();
    try {
      promptWriter_.flush();
      readerWarnings_.flush();
    } catch (...) {
      // Out of memory for the prompts: the failure that ends the run is
      // thrown all the same.
    }
  }
  entry.titleRead = source_->titleRead();
  entry.lastLine = source_->lastLine();
  const bool more = entry.read && !entry.failure;
  copyDataSet(readerDataSet_, entry.dataSet, !more);
  entry.promptsEnd = batch.prompts.size();
  entry.errorsEnd = batch.errors.size();
  return more;
}

}  // namespace jkspecies
