// Data sets read ahead: a thread of its own reads them from a source while the
// ones before are estimated and written, for input whose reads never wait for
// a person or a peer. What the source writes while it reads a data set (the
// dialogue's prompts, its warnings and hints) is kept with the data set and
// written when the data set is taken, and a failure to read is thrown at that
// point: every byte comes out as when each data set is read in its turn.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console_io/byte_stream.h"
#include "console_io/message_buffer.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "input/data_set_source.h"
#include "input/warnings.h"

namespace jkspecies {

// Where a source read ahead writes, kept apart until its data set is taken.
struct ReadAheadOutputs {
  RecordWriter* prompts;  // the prompts' destination; none for a source without
  MessageBuffer& errors;  // the warnings' and hints' destination
  bool warningsOn;        // whether warnings are written (hints always are)
};

class ReadAheadSource : public DataSetSource {
 public:
  // Builds the source read from, with its prompts to `prompts` (none where
  // the outputs have none) and its warnings and hints to `warnings`. Called
  // once, by the constructor, before the reading starts.
  using MakeSource =
      std::function<std::unique_ptr<DataSetSource>(RecordWriter* prompts, Warnings& warnings)>;

  // Reads from the source made by `makeSource`, starting from `dataSet` as
  // the data set before left it, the first data set numbered `number` (as
  // warnings name it). Where no thread can be started, reads in turn.
  ReadAheadSource(const MakeSource& makeSource, const DataSet& dataSet, std::int64_t number,
                  ReadAheadOutputs outputs);
  // Stops the reading, wherever it is, and waits for it.
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  // Writes what the source wrote while reading the next data set, then
  // copies it into `dataSet`, as the source left it, or throws what reading
  // it threw. False at the end of the input, and after it.
  bool next(DataSet& dataSet) override;

  bool titleRead() const override { return titleRead_; }
  std::optional<std::int64_t> lastLine() const override { return lastLine_; }

 private:
  // The threads' own data lie in lines of the cache of their own, so that
  // neither has the other's taken from it as it writes.
  static constexpr std::size_t kCacheLine = 64;

  // One call of the source's next(): how it ended, and the data set after.
  // The taker reads the lines of a few entries ahead into its cache while it
  // works on one: they come from the reader's.
  struct alignas(kCacheLine) Entry {
    std::optional<std::int64_t> lastLine;
    std::exception_ptr failure;
    std::size_t promptsEnd = 0;  // where its bytes end in the batch's texts
    std::size_t errorsEnd = 0;
    bool read = false;  // a data set, not the end
    bool titleRead = false;
    DataSet dataSet;
  };
  static constexpr std::size_t kEntriesAhead = 4;
  // Data sets read in a row, handed over together so that the threads meet
  // seldom.
  struct alignas(kCacheLine) Batch {
    std::vector<Entry> entries;  // kBatchSize of them, the first `count` filled
    std::size_t count = 0;
    std::string prompts;
    std::string errors;
  };
  // Appends what is written to it to a text of the batch being filled.
  class Capture : public ByteSink {
   public:
    void write(std::span<const char> bytes) override { text_->append(bytes.data(), bytes.size()); }
    void into(std::string& text) { text_ = &text; }

   private:
    std::string* text_ = nullptr;
  };

  static constexpr std::size_t kBatchSize = 128;
  static constexpr std::size_t kBatches = 8;
  // A full ring is filled again once three quarters of it are free: the
  // reader is woken seldom (the taker only waits where the reading is the
  // slower).
  static constexpr std::size_t kRefillAt = kBatches / 4;

  void readAll();
  // Fills `batch`; false once the source has ended or failed.
  bool fill(Batch& batch);
  bool readOne(Batch& batch);
  // The next batch filled, the one before handed back to be filled again.
  void takeBatch();

  // The reading side.
  alignas(kCacheLine) std::unique_ptr<DataSetSource> source_;
  // The reader's own: the source fills it from the one before.
  DataSet readerDataSet_;
  std::int64_t readerNumber_;
  Capture capturedPrompts_;
  Capture capturedErrors_;
  RecordWriter promptWriter_;
  Warnings readerWarnings_;

  std::array<Batch, kBatches> batches_;
  alignas(kCacheLine) std::mutex mutex_;
  std::condition_variable filledOne_;
  std::condition_variable freedOne_;
  std::size_t filled_ = 0;  // batches filled and not handed back, the one being taken included
  bool stopping_ = false;
  bool readerWaits_ = false;  // for the ring to be three quarters free
  bool takerWaits_ = false;   // for a batch
  std::thread reader_;

  // The taking side.
  alignas(kCacheLine) RecordWriter* prompts_;
  MessageBuffer& errors_;
  Batch* taking_ = nullptr;
  std::size_t nextBatch_ = 0;
  std::size_t taken_ = 0;  // entries of `taking_` taken
  bool ended_ = false;
  bool titleRead_ = false;
  std::optional<std::int64_t> lastLine_;
};

}  // namespace jkspecies
