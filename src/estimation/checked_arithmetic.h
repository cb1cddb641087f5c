// The floating-point failures of the computation, as explicit checks at the
// points where a value is stored: "KO-01" a nonzero value divided by zero,
// "KO-02" a value beyond the double range, "LI-03" the square root of a
// negative number. Underflow passes silently. Each check notes its failure and
// hands back the value as computed; the step it is in ends where its caller
// looks at the failures.
#pragma once

#include <cmath>

#include "estimation/failure.h"

namespace jkspecies {

// `value`; not finite, "KO-02".
inline double checkedValue(double value, FailureSite site, Failures& failures) {
  if (!std::isfinite(value)) [[unlikely]] {
    failures.note({FailureKind::kBeyondRange, site});
  }
  return value;
}

// numerator / denominator. A zero divisor is "KO-01", except that 0 / 0
// gives 0: two equal estimates show no step.
inline double checkedDivide(double numerator, double denominator, FailureSite site,
                            Failures& failures) {
  if (denominator != 0.0) [[likely]] {
    return numerator / denominator;
  }
  if (numerator == 0.0) return 0.0;
  failures.note({FailureKind::kDivisionByZero, site});
  return numerator / denominator;
}

// sqrt(value); a negative value is "LI-03".
inline double checkedSqrt(double value, FailureSite site, Failures& failures) {
  if (value < 0.0) [[unlikely]] {
    failures.note({FailureKind::kNegativeRoot, site, value});
  }
  return std::sqrt(value);
}

}  // namespace jkspecies
