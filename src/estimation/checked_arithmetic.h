// The floating-point failures that end a run, as explicit checks at the points
// where the estimation stores a value: "KO-01" a nonzero value divided by zero,
// "KO-02" a value beyond the double range, "LI-03" the square root of a
// negative number. Underflow passes silently.
#pragma once

namespace jkspecies {

// What is being computed, to name it in the diagnostic.
enum class Quantity {
  kSumOfFrequencies,
  kEstimate,             // N_k
  kStep,                 // D, between orders k and k + 1
  kStepVariance,         // VD, between orders k and k + 1
  kStatistic,            // T_k
  kVariance,             // V_k
  kInterpolation,        // theta, nI
  kInterpolatedVariance  // the variance behind seI
};

struct FailureSite {
  Quantity quantity;
  int order = 0;
};

// `value` when it is finite; otherwise "KO-02".
double checkedValue(double value, FailureSite site);

// numerator / denominator. A zero divisor ends the run with "KO-01", except
// that 0 / 0 gives 0: two equal estimates show no step.
double checkedDivide(double numerator, double denominator, FailureSite site);

// sqrt(value); a negative value ends the run with "LI-03".
double checkedSqrt(double value, FailureSite site);

}  // namespace jkspecies
