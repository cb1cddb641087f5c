#include "estimation/ace_estimate.h"

#include <algorithm>
#include <optional>

#include "estimation/richness_interval.h"

namespace jkspecies {

namespace {

constexpr std::string_view kClassesUnknownReason =
    "the frequencies of the classes up to 10 are not known: fewer than 10 classes are given, "
    "and S counts species beyond them";
constexpr std::string_view kFewRareReason =
    "fewer than 2 individuals or incidences in the rare classes (N_rare < 2)";
constexpr std::string_view kNoCoverageReason =
    "every rare species is a singleton: the sample coverage C = 1 - f_1 / N_rare is 0";
constexpr std::string_view kSamplesUnknownReason =
    "the number of samples that hold a rare species (m) is not known";
constexpr std::string_view kFewSamplesReason =
    "fewer than 2 samples hold a rare species (m <= 1): m / (m - 1) has no value";

CoverageTerms undefinedTerms(std::string_view reason) {
  CoverageTerms terms;
  terms.undefinedReason = reason;
  return terms;
}

}  // namespace

CoverageTerms coverageTerms(double S, const RareFrequencies& rare, const RichnessData& data) {
  if (rare.known < kRareClasses) return undefinedTerms(kClassesUnknownReason);
  const std::array<double, kRareClasses + 1>& f = rare.f;
  double species = 0.0;      // S_rare
  double individuals = 0.0;  // N_rare
  double pairs = 0.0;        // Q
  for (int c = 1; c <= kRareClasses; ++c) {
    const auto i = static_cast<double>(c);
    const double fi = f[static_cast<std::size_t>(c)];
    species += fi;
    individuals += i * fi;
    pairs += i * (i - 1.0) * fi;
  }
  if (!(individuals >= 2.0)) return undefinedTerms(kFewRareReason);
  const double f1 = f[1];
  // C = 1 - f_1 / N_rare as (N_rare - f_1) / N_rare: the difference of whole
  // numbers is exact, where 1 - f_1 / N_rare would lose digits as C nears 0.
  const double remaining = individuals - f1;
  const double coverage = remaining / individuals;
  if (!(coverage > 0.0)) return undefinedTerms(kNoCoverageReason);

  // ACE's pairs of individuals N (N - 1), drawn without replacement; ICE's
  // N^2 with m / (m - 1) for the samples the pairs fall in.
  // Whether g > 0 is decided on products of the counts, ratio > 1 with C
  // N_rare = N_rare - f_1 multiplied out: exact for whole numbers (below
  // 2^53), so that a data set on the kink of the max, the ratio 1 exactly
  // (whole numbers often put it there), takes the zero branch and its
  // derivative whatever the rounding of the ratio.
  const bool incidence = data.kind == RichnessData::Kind::kIncidence;
  double weight = 1.0;
  double denominator = individuals * (individuals - 1.0);
  bool positive = species * pairs > remaining * (individuals - 1.0);
  if (incidence) {
    const std::optional<std::uint64_t> holding =
        data.rareSamples.has_value() ? data.rareSamples : data.samples;
    if (!holding.has_value()) return undefinedTerms(kSamplesUnknownReason);
    if (*holding <= 1) return undefinedTerms(kFewSamplesReason);
    const auto m = static_cast<double>(*holding);
    weight = m / (m - 1.0);
    denominator = individuals * individuals;
    positive = species * m * pairs > (m - 1.0) * remaining * individuals;
  }
  const double ratio = species / coverage * weight * pairs / denominator;
  const double gamma = positive ? std::max(ratio - 1.0, 0.0) : 0.0;

  CoverageTerms terms;
  terms.species = species;
  terms.individuals = individuals;
  terms.coverage = coverage;
  terms.gamma = gamma;
  // Where f_1 = 0, C is 1 and the sum below S in exact arithmetic: S itself,
  // so that nothing is unseen.
  terms.estimate = f1 == 0.0 ? S : (S - species) + species / coverage + f1 / coverage * gamma;
  terms.unseen = f1 == 0.0 ? 0.0 : species * (f1 / individuals) / coverage + f1 / coverage * gamma;
  // S - S_rare, the abundant species, is held fixed: only the rare classes
  // vary.
  const double lifted = species + f1 * gamma;  // ace - (S - S_rare), times C
  for (int c = 1; c <= kRareClasses; ++c) {
    const auto i = static_cast<double>(c);
    const double first = c == 1 ? 1.0 : 0.0;
    const double dCoverage = (f1 * i - first * individuals) / (individuals * individuals);
    const double dDenominator = incidence ? 2.0 * i * individuals : i * (2.0 * individuals - 1.0);
    const double dGamma =
        positive ? weight * (pairs + species * (i * (i - 1.0))) / (coverage * denominator) -
                       ratio * (dCoverage / coverage + dDenominator / denominator)
                 : 0.0;
    terms.derivatives[static_cast<std::size_t>(c)] =
        (1.0 + first * gamma + f1 * dGamma) / coverage - lifted * dCoverage / (coverage * coverage);
  }
  return terms;
}

RichnessEstimate aceEstimate(double S, std::span<const double> frequencies,
                             const RichnessData& data, double z) {
  if (const std::string_view fault = inputFault(S, frequencies, data, z); !fault.empty()) {
    return undefinedEstimate(fault);
  }
  const RareFrequencies rare = rareFrequencies(S, frequencies, data);
  const CoverageTerms terms = coverageTerms(S, rare, data);
  if (!terms.undefinedReason.empty()) return undefinedEstimate(terms.undefinedReason);
  // var = sum of d_i d_j cov(f_i, f_j) = sum of d_i^2 f_i - W^2 / ace, W =
  // sum of d_i f_i, is often small beside its two terms (a few singletons
  // among many rare species, d_i all near 1): the first is split into the
  // spread of d about its mean W / S_rare and W^2 / S_rare, and W^2 (1 /
  // S_rare - 1 / ace) taken from ace - S_rare = (S - S_rare) + D, every part
  // at least 0 and no digit lost.
  double sum = 0.0;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    sum += terms.derivatives[i] * rare.f[i];
  }
  const double mean = sum / terms.species;
  double spread = 0.0;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kRareClasses); ++i) {
    const double deviation = terms.derivatives[i] - mean;
    spread += deviation * deviation * rare.f[i];
  }
  const double excess = (S - terms.species) + terms.unseen;
  const double variance = spread + sum * sum * excess / (terms.species * terms.estimate);
  return estimateWithInterval(S, terms.estimate, terms.unseen, variance, frequencies, data, z,
                              kNoSingletonsReason);
}

}  // namespace jkspecies
