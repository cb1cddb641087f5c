// What happens to one data set once it is read: its values checked (the
// warnings), its estimate computed, a hint where the failure has a likely
// cause in the data, and its result handed to the writer. The same steps on
// the loop's thread and on the threads that estimate in parallel
// (program/parallel_estimation.h), each with its own estimator, warnings and
// writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console_io/fatal_diagnostic.h"
#include "estimation/estimator_set.h"
#include "input/data_set.h"
#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"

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

// The failure of a data set's report, which ends the run, its data set (and
// input) named already. It may reach the loop while it reads a later data
// set (the results held are written before a read): it is that data set's
// failure, not the reading's.
class DataSetFailure : public FatalDiagnostic {
 public:
  explicit DataSetFailure(const FatalDiagnostic& named) : FatalDiagnostic(named) {}
};

class DataSetEstimator {
 public:
  // Warns to `warnings` and writes to `writer`, both of which must outlive
  // it. `fromDialogue`: the data sets are typed in the dialogue, where an
  // empty title is likely a blank line between data sets.
  DataSetEstimator(const Settings& settings, Warnings& warnings, ResultWriter& writer,
                   bool fromDialogue);

  // Estimates the data set and writes its result. Returns whether its
  // computation failed. Throws what the writer throws; the report's failure,
  // which ends the run, naming the data set (and its input, where there are
  // several) so that it can be found among thousands.
  bool estimate(const DataSetRead& read);

 private:
  EstimatorSet estimators_;
  Warnings& warnings_;
  ResultWriter& writer_;
  bool fromDialogue_;
};

}  // namespace jkspecies
