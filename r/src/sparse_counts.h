// Sparse community tables as the Matrix package holds them (a dgCMatrix: for
// each column, its nonzero cells' rows in increasing order and their
// values), read as they are: each data set's class histogram by the core's
// table rules, the species' classes counted from the nonzero cells alone, so
// that memory grows with the nonzeros and the data sets, never with rows x
// columns. R's interrupts are looked at every few million cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::r {

struct CompressedColumns {
  std::span<const int> pointers;  // columns + 1
  std::span<const int> rows;      // by cell, increasing within a column
  std::span<const double> values;
  std::size_t rowCount = 0;
  std::size_t columnCount = 0;
};

struct SparseTally {
  std::vector<ClassHistogram> histograms;  // by data set
  std::vector<std::uint64_t> samples;      // by data set
  // The first cell that is no count (a whole number of at least 0), row by
  // row: its row and column in the matrix, from 0.
  std::optional<CellPosition> invalid;
};

// The histograms of the data sets of `table`, whose samples are its rows
// (`samplesAreRows`) or its columns: dataSetOf[s] the data set of sample s
// (below dataSets; -1 for none, its cells checked only). Throws
// std::invalid_argument for slots that do not fit, and Rcpp's interrupt.
SparseTally tallyCompressedColumns(const CompressedColumns& table, bool samplesAreRows,
                                   std::span<const int> dataSetOf, std::size_t dataSets,
                                   bool incidence);

}  // namespace jkspecies::r
