#include "program/data_set_batch.h"

namespace jkspecies {

void DataSetBatch::clear() {
  entries.clear();
  frequencies.clear();
  prompts.clear();
  messages.clear();
  output.clear();
  failure.reset();
  failedDataSets = 0;
}

void DataSetBatch::add(const DataSetRead& read) {
  const std::span<const double> f = read.dataSet.frequencies();
  Entry& entry = entries.emplace_back();
  entry.number = read.number;
  entry.lastLine = read.lastLine;
  entry.inFile = read.inFile;
  entry.promptsEnd = prompts.size();
  entry.messagesEnd = messages.size();
  entry.frequenciesStart = frequencies.size();
  entry.classes = f.size();
  entry.head = read.dataSet;
  frequencies.insert(frequencies.end(), f.begin(), f.end());
}

}  // namespace jkspecies
