/*
 * Packs data sets end to end into shared arrays, each entry keeping offsets that stay valid when
 * those arrays grow.
 */
#include "program/data_set_batch.h"

namespace jkspecies {

void DataSetBatch::clear() {
  count = 0;
  frequencies.clear();
  warningTexts.clear();
  prompts.clear();
  messages.clear();
  output.clear();
  failure.reset();
  failedDataSets = 0;
}

void DataSetBatch::add(const DataSetRead& read, std::size_t promptsEnd, std::size_t messagesEnd,
                       std::string_view readerWarnings) {
  const std::span<const double> f = read.dataSet.frequencies();
  if (count == entries.size()) entries.emplace_back();
  // May be an entry from an earlier batch, so every field must be assigned below or it keeps its
  // old value.
  Entry& entry = entries[count++];
  entry.number = read.number;
  entry.lastLine = read.lastLine;
  entry.inFile = read.inFile;
  entry.promptsEnd = promptsEnd;
  entry.messagesEnd = messagesEnd;
  // Taken before the insert: after data sets of 3 and 2 classes, the next starts at 5.
  entry.frequenciesStart = frequencies.size();
  entry.classes = f.size();
  entry.head = read.dataSet;
  frequencies.insert(frequencies.end(), f.begin(), f.end());
  entry.warningsStart = warningTexts.size();
  warningTexts += readerWarnings;
  entry.warningsEnd = warningTexts.size();
}

}  // namespace jkspecies
