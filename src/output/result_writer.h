// The results of one data set as every output format takes them, and the
// interface of a format's writer. The estimation is done before a writer sees
// anything: a writer reads a result and writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

struct DataSetResult {
  std::int64_t number = 0;  // counted from 1 in input order
  // As read: the report prints it whole (80 columns, blank-padded), the other
  // formats without the blanks that end it.
  std::string_view title;
  double S = 0.0;
  double t = 0.0;                       // as given: n = trunc(t) classes
  std::span<const double> frequencies;  // f_1 .. f_n
  const Estimate& estimate;
  // The significance level the tests between orders used (Settings::alpha).
  // Without a default, so that a caller that leaves it out is warned
  // (-Wmissing-field-initializers) rather than shown a level it did not use.
  double alpha;
  // The number of samples behind the data set: an incidence table's sampling
  // units (also beyond the kMaxClasses that t keeps), or the counts' given
  // number; none for other counts and abundance.
  std::optional<std::uint64_t> samples = std::nullopt;
  // The coefficients the estimate was computed with. Without a default, as
  // alpha.
  CoefficientForm coefficients;
  // The title without the blanks that end it, where the caller has it at
  // hand (found once as the data set was read); the writers trim `title`
  // otherwise.
  std::optional<std::string_view> trimmedTitle = std::nullopt;
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Writes the data set. A writer that has no place for a failure (the
  // report) throws it as a FatalDiagnostic, which ends the run.
  virtual void write(const DataSetResult& result) = 0;
};

}  // namespace jkspecies
