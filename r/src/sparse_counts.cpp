/*
 * Tallies a column-compressed table into one class histogram and one sample count per data set.
 * The slots and data set numbers are checked first; then one of two paths runs, because cells can
 * only be walked column by column. Where columns are species, each column settles one species in
 * all its data sets; where they are samples, the samples are regrouped by data set and the classes
 * grow across them. Both paths reuse a byte array of classes, which must be back to zeros before
 * the next species or data set starts.
 */
#include "sparse_counts.h"

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jkspecies::r {

namespace {

// Cells read between two looks at R's interrupts.
constexpr std::size_t kCellsBetweenChecks = std::size_t{1} << 22;
constexpr unsigned kBeyond = static_cast<unsigned>(kBeyondClasses);

bool isCount(double value) {
  // NaN (and NA) fail the first test, infinity the last.
  return value >= 0.0 && value == std::floor(value) && !std::isinf(value);
}

// A class so far and a count above 0 that it takes in: the samples it is
// present in, or its individuals, at most kBeyond (past kMaxClasses the class
// is the same whatever the sum).
std::uint8_t added(std::uint8_t soFar, double count, bool incidence) {
  // The comparison comes before the cast because converting a double too large for unsigned is
  // undefined. A cell of 3 adds 3 individuals, but with `incidence` just 1, for one more sample.
  const unsigned individuals = count >= kBeyond ? kBeyond : static_cast<unsigned>(count);
  return static_cast<std::uint8_t>(std::min(soFar + (incidence ? 1U : individuals), kBeyond));
}

// Cells arrive column by column while the position wanted is the first row by row, so a later find
// can replace an earlier one: (5, 0) gives way to (2, 3).
void noteInvalid(std::optional<CellPosition>& invalid, std::size_t row, std::size_t column) {
  if (!invalid || row < invalid->row || (row == invalid->row && column < invalid->column)) {
    invalid = CellPosition{row, column};
  }
}

void checkSlots(const CompressedColumns& table) {
  // The size is tested first, so that there is a pointers[0] to read even for a table without
  // columns.
  if (table.pointers.size() != table.columnCount + 1 || table.pointers[0] != 0 ||
      table.rows.size() != table.values.size() ||
      static_cast<std::size_t>(table.pointers[table.columnCount]) != table.rows.size()) {
    throw std::invalid_argument("a sparse matrix whose slots do not fit");
  }
  for (std::size_t column = 0; column < table.columnCount; ++column) {
    const int first = table.pointers[column];
    const int end = table.pointers[column + 1];
    if (end < first) throw std::invalid_argument("a sparse matrix whose slots do not fit");
    for (int at = first; at < end; ++at) {
      const int row = table.rows[static_cast<std::size_t>(at)];
      // Equal rows are refused too: a cell stored twice would count one sample twice.
      if (row < 0 || static_cast<std::size_t>(row) >= table.rowCount ||
          (at > first && row <= table.rows[static_cast<std::size_t>(at - 1)])) {
        throw std::invalid_argument("a sparse matrix whose rows are not in order");
      }
    }
  }
}

}  // namespace

SparseTally tallyCompressedColumns(const CompressedColumns& table, bool samplesAreRows,
                                   std::span<const int> dataSetOf, std::size_t dataSets,
                                   bool incidence) {
  checkSlots(table);
  const std::size_t samples = samplesAreRows ? table.rowCount : table.columnCount;
  const std::size_t species = samplesAreRows ? table.columnCount : table.rowCount;
  if (dataSetOf.size() != samples) throw std::invalid_argument("a data set per sample");
  for (const int set : dataSetOf) {
    if (set < -1 || set >= static_cast<int>(dataSets)) {
      throw std::invalid_argument("a data set out of range");
    }
  }
  SparseTally tally;
  tally.histograms.assign(dataSets, ClassHistogram{});
  tally.samples.assign(dataSets, 0);
  // Counted from the assignment, not from the cells, so a sample with no nonzero cell still
  // counts.
  for (const int set : dataSetOf) {
    if (set >= 0) ++tally.samples[static_cast<std::size_t>(set)];
  }
  std::size_t sinceCheck = 0;
  const auto checkNow = [&](std::size_t cells) {
    sinceCheck += cells;
    if (sinceCheck >= kCellsBetweenChecks) {
      sinceCheck = 0;
      Rcpp::checkUserInterrupt();
    }
  };

  if (samplesAreRows) {
    // Each column is a species: its class in each data set it is present in.
    std::vector<std::uint8_t> classes(dataSets, 0);
    std::vector<std::size_t> touched;
    for (std::size_t column = 0; column < species; ++column) {
      const auto first = static_cast<std::size_t>(table.pointers[column]);
      const auto end = static_cast<std::size_t>(table.pointers[column + 1]);
      for (std::size_t at = first; at < end; ++at) {
        const double value = table.values[at];
        if (value == 0.0) continue;
        const auto sample = static_cast<std::size_t>(table.rows[at]);
        if (!isCount(value)) {
          noteInvalid(tally.invalid, sample, column);
          continue;
        }
        const int set = dataSetOf[sample];
        // Comes after the count check, so that bad cells of left-out samples are still reported.
        if (set < 0) continue;
        std::uint8_t& cls = classes[static_cast<std::size_t>(set)];
        // A class of 0 means not seen yet: any count that gets here is at least 1 and lifts it
        // above 0, so a data set is listed once per species.
        if (cls == 0) touched.push_back(static_cast<std::size_t>(set));
        cls = added(cls, value, incidence);
      }
      for (const std::size_t set : touched) {
        ++tally.histograms[set][classOf(classes[set])];
        classes[set] = 0;
      }
      touched.clear();
      // The extra 1 makes empty columns advance the interrupt check as well.
      checkNow(end - first + 1);
    }
    return tally;
  }

  // Each column is a sample: a data set's species' classes grow over its
  // samples, one data set after the other.
  std::vector<std::size_t> starts(dataSets + 2, 0);
  const auto slot = [&](int set) { return set < 0 ? dataSets : static_cast<std::size_t>(set); };
  for (const int set : dataSetOf) ++starts[slot(set) + 1];
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<std::size_t> bySet(samples);
  // A copy to advance while placing samples, as the loop below still needs the boundaries in
  // `starts`.
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t sample = 0; sample < samples; ++sample) {
    bySet[next[slot(dataSetOf[sample])]++] = sample;
  }
  std::vector<std::uint8_t> classes(species, 0);
  std::vector<std::size_t> touched;
  // Runs one past the last data set to reach the left-out samples.
  for (std::size_t set = 0; set <= dataSets; ++set) {
    for (std::size_t at = starts[set]; at < starts[set + 1]; ++at) {
      const std::size_t sample = bySet[at];
      const auto first = static_cast<std::size_t>(table.pointers[sample]);
      const auto end = static_cast<std::size_t>(table.pointers[sample + 1]);
      for (std::size_t cell = first; cell < end; ++cell) {
        const double value = table.values[cell];
        if (value == 0.0) continue;
        const auto row = static_cast<std::size_t>(table.rows[cell]);
        if (!isCount(value)) {
          noteInvalid(tally.invalid, row, sample);
          continue;
        }
        if (set == dataSets) continue;  // left out: checked only
        std::uint8_t& cls = classes[row];
        if (cls == 0) touched.push_back(row);
        cls = added(cls, value, incidence);
      }
      checkNow(end - first + 1);
    }
    if (set < dataSets) {
      for (const std::size_t row : touched) {
        ++tally.histograms[set][classOf(classes[row])];
        classes[row] = 0;
      }
    }
    touched.clear();
  }
  return tally;
}

}  // namespace jkspecies::r
