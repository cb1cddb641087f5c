// Where the loop hands the data sets it reads: estimated and written in turn
// on the loop's thread, or on threads of their own
// (program/parallel_estimation.h); in input order either way, with the same
// bytes on the output and on the error stream.
#pragma once

#include <memory>
#include <utility>

#include "input/warnings.h"
#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"
#include "program/data_set_estimator.h"

namespace jkspecies {

class DataSetEstimation {
 public:
  virtual ~DataSetEstimation() = default;
  // Estimates the data set and writes its result, now or later. Throws what
  // writing the results taken before throws.
  virtual void take(const DataSetRead& read) = 0;
  // Estimates and writes everything taken before it returns: before the
  // program waits for input, before a diagnostic that ends the run, at its
  // end.
  virtual void flush() {}
  // Whether the computation of a data set written failed.
  virtual bool anyFailed() const = 0;
};

// Each data set estimated and written as it is taken, on the caller's thread.
class EstimationInTurn : public DataSetEstimation {
 public:
  EstimationInTurn(const Settings& settings, Warnings& warnings,
                   std::unique_ptr<ResultWriter> writer, bool fromDialogue)
      : writer_(std::move(writer)), estimator_(settings, warnings, *writer_, fromDialogue) {}

  void take(const DataSetRead& read) override { failed_ = estimator_.estimate(read) || failed_; }
  bool anyFailed() const override { return failed_; }

 private:
  std::unique_ptr<ResultWriter> writer_;
  DataSetEstimator estimator_;
  bool failed_ = false;
};

}  // namespace jkspecies
