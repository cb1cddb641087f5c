// Data sets read in a row, handed together to one thread that estimates them
// and writes their output: each data set copied once, compactly (its head,
// and its frequencies in one array of the batch), and what the reading wrote
// among them (the dialogue's prompts, the reader's warnings and hints) in its
// place before each. What the estimation makes of them is the batch's output:
// its messages, then its results, as chunks for the output lane, and the
// failure that ends the run there, if one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/output_lane.h"
#include "input/data_set.h"

namespace jkspecies {

// A data set as read: its number in the run, the input line it ended on,
// where it came from lines of its own, and "in INPUT" where the run reads
// several (kept while the run lasts).
struct DataSetRead {
  std::int64_t number;
  const DataSet& dataSet;
  std::optional<std::int64_t> lastLine;
  std::string_view inFile;
};

struct DataSetBatch {
  struct Entry {
    std::int64_t number = 0;
    std::optional<std::int64_t> lastLine;
    std::string_view inFile;
    // Where the reader's prompts and messages before this data set end in
    // `prompts` and `messages`.
    std::size_t promptsEnd = 0;
    std::size_t messagesEnd = 0;
    std::size_t frequenciesStart = 0;  // in `frequencies`
    std::size_t classes = 0;           // n
    // Its warnings that its reading gave, in `warningTexts` (written already
    // among the reader's messages).
    std::size_t warningsStart = 0;
    std::size_t warningsEnd = 0;
    DataSetHead head;
  };

  // The data sets taken, in order: the first `count` of `entries`, which are
  // kept from batch to batch and filled again.
  std::vector<Entry> entries;
  std::size_t count = 0;
  std::vector<double> frequencies;
  std::string warningTexts;
  // What the reader wrote among them (the dialogue's prompts, one Prompt a
  // byte; its messages); after the last one's end, what it wrote after it.
  std::string prompts;
  std::string messages;

  // What the estimation made of them, in order.
  std::vector<OutputChunk> output;
  // The run's failure met in this batch (the report's, or memory that ran
  // out): nothing after it is written.
  std::optional<RunFailure> failure;
  // Data sets whose computation failed (the machine-readable formats go on).
  std::size_t failedDataSets = 0;

  // Empties the batch for the next data sets, keeping its memory.
  void clear();
  // Whether it holds anything to write: data sets, or what the reader wrote.
  bool holdsAny() const { return count != 0 || !prompts.empty() || !messages.empty(); }
  // Copies the data set in; what the reader wrote before it ends at
  // `promptsEnd` and `messagesEnd` of its texts (some of it may be on its way
  // there). Requires !exceedsClassLimit(read.dataSet.t).
  void add(const DataSetRead& read, std::size_t promptsEnd, std::size_t messagesEnd,
           std::string_view readerWarnings);
  std::span<const Entry> taken() const { return std::span(entries).first(count); }

  std::span<const double> frequenciesOf(const Entry& entry) const {
    return std::span<const double>(frequencies).subspan(entry.frequenciesStart, entry.classes);
  }
  std::string_view readerWarningsOf(const Entry& entry) const {
    return std::string_view(warningTexts)
        .substr(entry.warningsStart, entry.warningsEnd - entry.warningsStart);
  }
};

}  // namespace jkspecies
