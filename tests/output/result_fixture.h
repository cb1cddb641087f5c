// Results built by hand, for the writers' tests: two orders, then the final
// estimate given, or a failure after the rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console_io/records.h"
#include "estimation/estimate_access.h"
#include "jkspecies/jkspecies.h"
#include "output/result_writer.h"

namespace jkspecies::testing_support {

// Selected order 2, theta 0.25, 66.5 with se 8.125, log-normal 54.5 .. 86.25.
inline Estimate interpolated() {
  Estimate estimate;
  const auto rows = EstimateAccess::rows(estimate);
  rows[0] = {1, 65, 7.75, 5.5, 0.0};
  rows[1] = {2, 90, 13.5, 0.0, 1.000000057537008};
  EstimateAccess::setRowCount(estimate, 2);
  estimate.selectedOrder = 2;
  estimate.theta = 0.25;
  estimate.estimate = 66.5;
  estimate.standardError = 8.125;
  estimate.interval = {54.5, 86.25, IntervalMethod::kLogNormal};
  return estimate;
}

// The two rows, then the variance of the final estimate failed.
inline Estimate failed(std::string_view message) {
  Estimate estimate = interpolated();
  estimate.selectedOrder = 0;
  estimate.theta = 0.0;
  estimate.estimate = 0.0;
  estimate.standardError = 0.0;
  estimate.interval = {};
  EstimateAccess::fail(estimate, Step::kInterpolation, "LI-03", message);
  return estimate;
}

// A data set numbered 7 with `title`, S and t, f_1 = 3 and f_2 = 1, tested at
// alpha = 0.05; an incidence table's when it has samples, in the limit form
// unless it says otherwise.
struct ResultOf {
  std::string title;
  double S;
  double t;
  Estimate estimate;
  std::array<double, 2> frequencies{3, 1};
  std::optional<std::uint64_t> samples = std::nullopt;
  CoefficientForm coefficients = CoefficientForm::kLimit;
  double level = 0.9;
  std::string warnings = {};  // each ended by a line feed
  RichnessEstimate chao = {};
  RichnessEstimate ace = {};

  // The title as the tables show it, without the blanks that end it.
  DataSetResult result() const {
    return {7,       trimmedTitle(title), S,        t,    frequencies, estimate, 0.05, level,
            samples, coefficients,        warnings, chao, ace};
  }
};

}  // namespace jkspecies::testing_support
