#include "estimation/richness_interval.h"

#include <algorithm>
#include <cmath>

namespace jkspecies {

namespace {

constexpr std::string_view kBelowSReason =
    "the estimate falls below S (only negative or fractional frequencies give that)";

// The result if every value is finite; undefined otherwise.
RichnessEstimate finiteOrUndefined(const RichnessEstimate& result) {
  const bool finite = std::isfinite(result.estimate) && std::isfinite(result.standardError) &&
                      std::isfinite(result.lower) && std::isfinite(result.upper);
  return finite ? result : undefinedEstimate(kNotFiniteReason);
}

RichnessEstimate logNormal(double S, double estimate, double unseen, double variance, double z) {
  if (variance < 0.0) return undefinedEstimate(kNegativeVarianceReason);
  // ln(1 + ratio) as the published interval writes it, as the jackknife's
  // interval does, not log1p.
  const double factor = std::exp(z * std::sqrt(std::log(1.0 + variance / (unseen * unseen))));
  return finiteOrUndefined(
      {true, estimate, std::sqrt(variance), S + unseen / factor, S + unseen * factor, {}});
}

// With no species unseen the estimate is S, whose own variance, where the
// individuals are counted, comes from the chance of each species to have been
// missed, e^-i for one of i individuals (Chao 1987).
RichnessEstimate seenOnly(double S, std::span<const double> frequencies, const RichnessData& data,
                          double z, std::string_view noneUnseenReason) {
  const bool counted =
      data.kind == RichnessData::Kind::kAbundance && data.individuals.has_value() && S > 0.0;
  if (!counted) return {true, S, 0.0, S, S, noneUnseenReason};
  const double n = *data.individuals;
  double spread = 0.0;
  double weighted = 0.0;
  double missed = 0.0;
  for (std::size_t c = 1; c <= frequencies.size(); ++c) {
    const auto i = static_cast<double>(c);
    const double f = frequencies[c - 1];
    const double once = std::exp(-i);
    spread += f * (once - std::exp(-2.0 * i));
    weighted += i * once * f;
    missed += f * once;
  }
  const double variance = spread - weighted * weighted / n;
  if (variance < 0.0) return undefinedEstimate(kNegativeVarianceReason);
  const double se = std::sqrt(variance);
  const double P = missed / S;
  const double centre = S / (1.0 - P);
  const double half = z * se / (1.0 - P);
  return finiteOrUndefined({true, S, se, std::max(S, centre - half), centre + half, {}});
}

}  // namespace

RichnessEstimate undefinedEstimate(std::string_view reason) {
  return {false, 0.0, 0.0, 0.0, 0.0, reason};
}

RichnessEstimate estimateWithInterval(double S, double estimate, double unseen, double variance,
                                      std::span<const double> frequencies, const RichnessData& data,
                                      double z, std::string_view noneUnseenReason) {
  if (unseen > 0.0) return logNormal(S, estimate, unseen, variance, z);
  if (unseen == 0.0) return seenOnly(S, frequencies, data, z, noneUnseenReason);
  return undefinedEstimate(unseen < 0.0 ? kBelowSReason : kNotFiniteReason);
}

}  // namespace jkspecies
