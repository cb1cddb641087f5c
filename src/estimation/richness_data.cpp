#include "estimation/richness_data.h"

#include <algorithm>
#include <cmath>

namespace jkspecies {

RareFrequencies rareFrequencies(double S, std::span<const double> frequencies,
                                const RichnessData& data) {
  RareFrequencies rare;
  const std::size_t given = std::min(frequencies.size(), std::size_t{kRareClasses});
  for (std::size_t i = 1; i <= given; ++i) rare.f[i] = frequencies[i - 1];
  double listed = 0.0;
  for (const double f : frequencies) listed += f;
  // S below the sum is no data set, but leaves no species beyond t either.
  if (!(S > listed)) {
    rare.known = kRareClasses;
    return rare;
  }
  // K samples' classes 1 .. K - 1, as the finite form takes them: the species
  // beyond are those of every sample, class K, whatever beyondAbundant says
  // (a table's species beyond t = 50 are abundant, but K - 1 classes below
  // 10 leave a rare class K).
  if (data.kind == RichnessData::Kind::kIncidence && data.samples &&
      *data.samples == frequencies.size() + 1 && frequencies.size() < std::size_t{kRareClasses}) {
    rare.f[frequencies.size() + 1] = S - listed;
    rare.known = kRareClasses;
    return rare;
  }
  if (data.beyondAbundant) {
    rare.known = kRareClasses;
    return rare;
  }
  rare.known = static_cast<int>(given);
  return rare;
}

RichnessData countsRichnessData(double S, std::span<const double> frequencies,
                                std::optional<std::uint64_t> samples) {
  RichnessData data;
  if (samples) {
    data.kind = RichnessData::Kind::kIncidence;
    data.samples = samples;
    return data;
  }
  double listed = 0.0;
  double individuals = 0.0;
  for (std::size_t i = 1; i <= frequencies.size(); ++i) {
    listed += frequencies[i - 1];
    individuals += static_cast<double>(i) * frequencies[i - 1];
  }
  if (!(S > listed)) data.individuals = individuals;
  return data;
}

double unseenWeight(const RichnessData& data) {
  if (data.kind == RichnessData::Kind::kAbundance) {
    if (!data.individuals.has_value()) return 1.0;
    const double n = *data.individuals;
    return (n - 1.0) / n;
  }
  if (!data.samples.has_value()) return 1.0;
  const auto K = static_cast<double>(*data.samples);
  return (K - 1.0) / K;
}

std::string_view inputFault(double S, std::span<const double> frequencies, const RichnessData& data,
                            double z) {
  if (frequencies.size() > static_cast<std::size_t>(kMaxClasses)) {
    return "more than 50 frequency classes";
  }
  const bool finite = std::isfinite(S) &&
                      std::all_of(frequencies.begin(), frequencies.end(),
                                  [](double f) { return std::isfinite(f); }) &&
                      (!data.individuals.has_value() || std::isfinite(*data.individuals));
  if (!finite) return "S, a frequency or the number of individuals is not a finite number";
  if (!(z >= 0.0) || !std::isfinite(z)) {
    return "the quantile z of the interval is not a finite number of at least 0";
  }
  return {};
}

}  // namespace jkspecies
