// A DataSetResult that owns its values: the title, the frequencies and the
// estimate it views are copied in, so that it can be written after the data
// set it came from is gone (on another thread, output/parallel_writer.h). Made
// once and assigned to again and again: the copies reuse their storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"

namespace jkspecies {

class ResultCopy {
 public:
  // Leaves the estimate's storage as it is: only what is assigned is ever
  // read, and a batch of copies then costs no memory it does not use.
  ResultCopy() {}

  void assign(const DataSetResult& result);
  // The copy as a writer takes it; valid while the copy is not assigned to.
  DataSetResult view() const;

 private:
  std::int64_t number_ = 0;
  std::string title_;
  double S_ = 0.0;
  double t_ = 0.0;
  std::vector<double> frequencies_;
  Estimate estimate_;
  double alpha_ = 0.0;
  std::optional<std::uint64_t> samples_;
  CoefficientForm coefficients_{};
  // The trimmed title is a prefix of the title wherever the caller has it
  // (the title less its ending blanks); anything else is kept apart.
  std::optional<std::size_t> trimmedLength_;
  std::optional<std::string> trimmedApart_;
};

}  // namespace jkspecies
