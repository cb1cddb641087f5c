// What the estimation hands out for one data set, at the moment each piece is
// computed: the title block once the statistics are known, each order's row,
// then the final estimate, or the failure that stopped it. The estimation
// knows no format: each output format is one ResultWriter.
#pragma once

#include <cstdint>
#include <optional>

#include "estimation/checked_arithmetic.h"
#include "estimation/confidence_interval.h"
#include "input/data_set.h"

namespace jkspecies {

// The data set as read, before anything is computed from it.
struct DataSetHeader {
  std::int64_t number = 0;  // counted from 1 in input order
  const DataSet* dataSet = nullptr;
  int n = 0;  // the classes used
};

struct FinalEstimate {
  int m = 0;           // the chosen order, 0 when there is none
  double theta = 0.0;  // the weight of order m; meaningful when m > 1
  double estimate = 0.0;
  double standardError = 0.0;
  std::optional<ConfidenceInterval> interval;  // when the run asks for one
  double level = 0.0;                          // the interval's confidence level
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;

  // Before anything of the data set is computed.
  virtual void beginDataSet(const DataSetHeader& header) = 0;
  // Once the statistics between orders are computed, before the first row.
  virtual void writeTitleBlock(const Title& title) = 0;
  // Order k: N_k, its standard error, T_k and P_k, as computed.
  virtual void writeRow(std::int32_t k, double estimate, double standardError, double statistic,
                        double probability) = 0;
  // The end of a data set that was computed to the last value.
  virtual void writeResults(const FinalEstimate& result) = 0;
  // The end of a data set whose computation failed. A writer that cannot
  // show a failure in its output rethrows it, which ends the run.
  virtual void writeFailure(const ComputationFailure& failure) = 0;
};

}  // namespace jkspecies
