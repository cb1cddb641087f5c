// Where data sets come from: the dialogue, which asks for each one, or a
// table of samples or sites, read whole or row by row. Each source yields the
// same title, S, t and frequencies, so that everything after it is shared.
#pragma once

#include <cstdint>
#include <optional>

#include "input/data_set.h"

namespace jkspecies {

class DataSetSource {
 public:
  virtual ~DataSetSource() = default;

  // Fills `dataSet` with the next data set: its title, S, t and f_1 .. f_n
  // (n = classCount(t)). `dataSet` still holds the one before, which the
  // dialogue keeps where an answer leaves a value out. Returns false at the
  // end of the input. An input failure throws FatalDiagnostic.
  virtual bool next(DataSet& dataSet) = 0;

  // Whether the data set being read already has its title, so that a failure
  // before the end of next() can name it.
  virtual bool titleRead() const { return false; }

  // The input line the last data set ended on, for warnings that name it;
  // none for sources whose data sets are not lines of their own.
  virtual std::optional<std::int64_t> lastLine() const { return std::nullopt; }
};

}  // namespace jkspecies
