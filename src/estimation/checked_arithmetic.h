// The floating-point failures that end a run, as explicit checks at the points
// where the estimation stores a value: "KO-01" a nonzero value divided by zero,
// "KO-02" a value beyond the double range, "LI-03" the square root of a
// negative number. Underflow passes silently.
#pragma once

#include <cmath>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

// A failure of the computation of one data set, as opposed to one of its
// input: machine-readable output reports it and goes on with the next.
class ComputationFailure : public FatalDiagnostic {
 public:
  using FatalDiagnostic::FatalDiagnostic;
};

// What is being computed, to name it in the diagnostic.
enum class Quantity {
  kSumOfFrequencies,
  kEstimate,              // N_k
  kStep,                  // D, between orders k and k + 1
  kStepVariance,          // VD, between orders k and k + 1
  kStatistic,             // T_k
  kVariance,              // V_k
  kInterpolation,         // theta, nI
  kInterpolatedVariance,  // the variance behind seI
  kConfidenceInterval     // the factor C and the bounds
};

struct FailureSite {
  Quantity quantity;
  int order = 0;
};

// The diagnostics themselves, out of the line of the checks.
[[noreturn]] void failBeyondRange(FailureSite site);
[[noreturn]] void failDivisionByZero(FailureSite site);
[[noreturn]] void failNegativeRoot(double value, FailureSite site);

// `value` when it is finite; otherwise "KO-02".
inline double checkedValue(double value, FailureSite site) {
  if (std::isfinite(value)) [[likely]] {
    return value;
  }
  failBeyondRange(site);
}

// numerator / denominator. A zero divisor ends the run with "KO-01", except
// that 0 / 0 gives 0: two equal estimates show no step.
inline double checkedDivide(double numerator, double denominator, FailureSite site) {
  if (denominator != 0.0) [[likely]] {
    return numerator / denominator;
  }
  if (numerator == 0.0) return 0.0;
  failDivisionByZero(site);
}

// sqrt(value); a negative value ends the run with "LI-03".
inline double checkedSqrt(double value, FailureSite site) {
  if (value < 0.0) [[unlikely]] {
    failNegativeRoot(value, site);
  }
  return std::sqrt(value);
}

}  // namespace jkspecies
