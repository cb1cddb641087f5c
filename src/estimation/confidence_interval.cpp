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
  double ratio = (se * se) / (f0 * f0);
  // The squares overflow or underflow long before their ratio does: where the
  // plain ratio is not finite (f0 below about 1e-162, or se above 1e154), the
  // ratio of the two is squared instead. Every ratio that is finite as written
  // stays the one it was, bit for bit.
  if (!std::isfinite(ratio)) [[unlikely]] {
    const double q = se / f0;
    ratio = q * q;
  }
  // ln(1 + ratio) as the published interval writes it, not log1p.
  const double C = checkedValue(std::exp(z * std::sqrt(std::log(1.0 + ratio))), kSite, failures);
  const double lower = checkedValue(S + f0 / C, kSite, failures);
  const double upper = checkedValue(S + f0 * C, kSite, failures);
  return {lower, upper, IntervalMethod::kLogNormal};
}

}  // namespace jkspecies
