// What happens to one data set once it is read: its values checked (the
// warnings), its estimate computed, a hint where the failure has a likely
// cause in the data, and its result handed to the writer. The same steps on
// the loop's thread and on the threads that estimate in parallel
// (program/parallel_estimation.h), each with its own estimator, warnings and
// writer.
#pragma once

#include <cstdint>
#include <optional>

#include "estimation/estimator_set.h"
#include "input/data_set.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"

namespace jkspecies {

// A data set as read: its number in the run and the input line it ended on,
// where it came from lines of its own.
struct DataSetRead {
  std::int64_t number;
  const DataSet& dataSet;
  std::optional<std::int64_t> lastLine;
};

class DataSetEstimator {
 public:
  // Warns to `warnings` and writes to `writer`, both of which must outlive it.
  DataSetEstimator(const Settings& settings, Warnings& warnings, ResultWriter& writer);

  // Estimates the data set and writes its result. Returns whether its
  // computation failed. Throws what the writer throws (the report its
  // failure).
  bool estimate(const DataSetRead& read);

 private:
  EstimatorSet estimators_;
  Warnings& warnings_;
  ResultWriter& writer_;
};

}  // namespace jkspecies
