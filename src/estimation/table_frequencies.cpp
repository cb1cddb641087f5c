// The rules that turn a table into a data set: S the species of every class
// from 1 up, t the classes kept, f_i the species of class i.
#include <algorithm>
#include <cmath>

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

Frequencies incidenceFrequencies(const ClassHistogram& speciesBySamples, std::uint64_t samples,
                                 CoefficientForm form) {
  // K samples have K - 1 finite-sample orders: the species seen in every
  // sample count in S only.
  const std::uint64_t orders = form == CoefficientForm::kFinite
                                   ? static_cast<std::uint64_t>(finiteSampleOrders(samples))
                                   : samples;
  return frequenciesOf(speciesBySamples, orders);
}

Frequencies abundanceFrequencies(const ClassHistogram& speciesByIndividuals) {
  std::size_t highest = kBeyondClasses;
  while (highest > 0 && speciesByIndividuals[highest] == 0) --highest;
  return frequenciesOf(speciesByIndividuals, highest);
}

std::optional<CellPosition> firstInvalidCount(const CountTable& table) {
  for (std::size_t row = 0; row < table.rows; ++row) {
    for (std::size_t column = 0; column < table.columns; ++column) {
      const double count = table.at(row, column);
      // NaN fails the first test, infinity the second.
      if (!(count >= 0.0) || count != std::floor(count) || std::isinf(count)) {
        return CellPosition{row, column};
      }
    }
  }
  return std::nullopt;
}

Frequencies incidenceFrequencies(const CountTable& table, std::span<const std::size_t> rows,
                                 CoefficientForm form) {
  ClassHistogram bySamples{};
  for (std::size_t column = 0; column < table.columns; ++column) {
    std::uint64_t present = 0;
    for (const std::size_t row : rows) present += table.at(row, column) > 0.0 ? 1U : 0U;
    ++bySamples[classOf(present)];
  }
  return incidenceFrequencies(bySamples, rows.size(), form);
}

Frequencies abundanceFrequencies(const CountTable& table, std::span<const std::size_t> rows) {
  ClassHistogram byIndividuals{};
  for (std::size_t column = 0; column < table.columns; ++column) {
    // Past kMaxClasses the class is the same whatever the sum, which so never
    // grows beyond what a double holds exactly.
    double individuals = 0.0;
    for (const std::size_t row : rows) {
      individuals = std::min(individuals + table.at(row, column), double{kBeyondClasses});
    }
    ++byIndividuals[classOf(static_cast<std::uint64_t>(individuals))];
  }
  return abundanceFrequencies(byIndividuals);
}

}  // namespace jkspecies
