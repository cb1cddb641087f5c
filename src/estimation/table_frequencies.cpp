// The rules that turn a table into a data set: S the species of every class
// from 1 up, t the classes kept, f_i the species of class i, and what the
// estimators beside the jackknife know of it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

DataSetTally tallyRows(const CountTable& table, std::span<const std::size_t> rows,
                       RichnessData::Kind kind) {
  // The table's columns are its species' lines, read as any other table's.
  std::vector<DenseLine> columns(table.columns);
  for (std::size_t column = 0; column < table.columns; ++column) {
    columns[column] = {table.data + static_cast<std::ptrdiff_t>(column) * table.columnStride,
                       table.rowStride * static_cast<std::ptrdiff_t>(sizeof(double)),
                       CellType::kFloat64};
  }
  std::vector<std::int64_t> dataSetOf(table.rows, -1);
  for (const std::size_t row : rows) dataSetOf[row] = 0;
  const CountLines lines{table.columns, table.rows, false, true, columns, std::nullopt};
  TableTally tally(lines, dataSetOf, 1, kind, 1);
  for (std::size_t step = 0; step < tally.steps(); ++step) tally.run(step, 0);
  return tally.takeDataSets().front();
}

TableDataSet tableDataSet(const DataSetTally& tally, RichnessData::Kind kind,
                          CoefficientForm incidenceForm) {
  TableDataSet out;
  out.richness.kind = kind;
  // The species beyond the classes that t keeps are in more than kMaxClasses
  // samples, or of more than kMaxClasses individuals: none is rare.
  out.richness.beyondAbundant = true;
  if (kind == RichnessData::Kind::kAbundance) {
    out.frequencies = abundanceFrequencies(tally.histogram);
    out.richness.individuals = tally.individuals.value();
    return out;
  }
  out.frequencies = incidenceFrequencies(tally.histogram, tally.samples, incidenceForm);
  out.samples = tally.samples;
  out.form = incidenceForm;
  out.richness.samples = tally.samples;
  out.richness.rareSamples = tally.rareSamples;
  return out;
}

Frequencies incidenceFrequencies(const CountTable& table, std::span<const std::size_t> rows,
                                 CoefficientForm form) {
  return incidenceFrequencies(tallyRows(table, rows, RichnessData::Kind::kIncidence).histogram,
                              rows.size(), form);
}

Frequencies abundanceFrequencies(const CountTable& table, std::span<const std::size_t> rows) {
  return abundanceFrequencies(tallyRows(table, rows, RichnessData::Kind::kAbundance).histogram);
}

}  // namespace jkspecies
