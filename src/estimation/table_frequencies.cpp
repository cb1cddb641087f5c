// The rules that turn a table into a data set: S the species of every class
// from 1 up, t the classes kept, f_i the species of class i.
#include <algorithm>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

// Species of classes above t count in S only: the estimator's coefficients
// are 1 above the order, so that is exact.
Frequencies frequenciesOf(const ClassHistogram& histogram, std::uint64_t classes) {
  Frequencies result;
  std::uint64_t observed = 0;
  for (std::size_t i = 1; i < histogram.size(); ++i) observed += histogram[i];
  const auto t = static_cast<std::size_t>(std::min<std::uint64_t>(classes, kMaxClasses));
  result.S = static_cast<double>(observed);
  result.t = static_cast<int>(t);
  for (std::size_t i = 1; i <= t; ++i) result.f[i - 1] = static_cast<double>(histogram[i]);
  return result;
}

}  // namespace

Frequencies incidenceFrequencies(const ClassHistogram& speciesBySamples, std::uint64_t samples) {
  return frequenciesOf(speciesBySamples, samples);
}

Frequencies abundanceFrequencies(const ClassHistogram& speciesByIndividuals) {
  std::size_t highest = kBeyondClasses;
  while (highest > 0 && speciesByIndividuals[highest] == 0) --highest;
  return frequenciesOf(speciesByIndividuals, highest);
}

}  // namespace jkspecies
