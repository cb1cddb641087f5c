#include "estimation/confidence_interval.h"

#include <cmath>

#include "estimation/checked_arithmetic.h"
#include "estimation/normal_quantile.h"

namespace jkspecies {

namespace {

constexpr FailureSite kSite{Quantity::kConfidenceInterval};

}  // namespace

double intervalQuantile(double level) { return normalQuantile((1.0 + level) / 2.0); }

Interval confidenceInterval(double S, double estimate, double standardError, double z,
                            Failures& failures) {
  const double se = standardError;
  const double f0 = estimate - S;
  if (f0 <= 0.0 || se == 0.0) {
    // No species left unseen, so no logarithm of f0; or no spread at all.
    const double lower = checkedValue(estimate - z * se, kSite, failures);
    const double upper = checkedValue(estimate + z * se, kSite, failures);
    return {lower, upper, IntervalMethod::kNormal};
  }
  const double ratio = (se * se) / (f0 * f0);
  // ln(1 + ratio) as the published interval writes it, not log1p.
  const double C = checkedValue(std::exp(z * std::sqrt(std::log(1.0 + ratio))), kSite, failures);
  const double lower = checkedValue(S + f0 / C, kSite, failures);
  const double upper = checkedValue(S + f0 * C, kSite, failures);
  return {lower, upper, IntervalMethod::kLogNormal};
}

}  // namespace jkspecies
