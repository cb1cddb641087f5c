// Tables of counts as Python holds them, read where they are: numpy arrays
// of any numeric dtype and layout, the columns of a DataFrame, and the
// compressed sparse rows or columns of scipy.sparse (and so biom.Table).
// Each becomes one class histogram per data set by the core's table rules (a
// species' class is the number of a data set's samples it is present in, or
// its individuals added over them), which jkspecies::incidenceFrequencies
// and abundanceFrequencies turn into S, t and frequencies. Memory grows with
// the data sets and the species or samples, never with a copy of the cells.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::python {

// The element types a table's cells may have.
enum class CellType : std::uint8_t {
  kBool,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kUInt8,
  kUInt16,
  kUInt32,
  kUInt64,
  kFloat32,
  kFloat64
};

// The cell type of `dtype`, in the machine's byte order; TypeError for any
// other (text, objects, complex numbers, other widths).
CellType cellTypeOf(const pybind11::dtype& dtype);

// One line of cells: a sample's counts of every species, or a species'
// counts in every sample.
struct Line {
  const std::byte* data = nullptr;
  std::ptrdiff_t stride = 0;  // bytes
  CellType type = CellType::kFloat64;
};

// The table's lines, each of `length` cells, and the arrays they lie in,
// held for as long as the lines are read.
struct DenseLines {
  std::vector<Line> lines;
  std::size_t length = 0;
  bool linesAreSamples = false;
  std::vector<pybind11::object> owners;
};

// A 2-D array as lines along its axis of the smaller stride, so that each
// line is read in memory order; `samplesAxis` (0 or 1) is the axis of the
// samples.
DenseLines arrayLines(const pybind11::array& array, int samplesAxis);

// 1-D arrays of one length as the lines, each a sample (`linesAreSamples`) or
// a species: the columns of a DataFrame.
DenseLines columnLines(const pybind11::list& arrays, std::size_t length, bool linesAreSamples);

// Compressed sparse lines, as scipy.sparse holds them: line l's cells are
// data[indptr[l] .. indptr[l + 1] - 1], at the positions `indices` gives, in
// increasing order and each once (scipy's canonical format); the cells not
// given are 0. indptr and indices are int32 or int64, data float64 or int64.
struct SparseLines {
  pybind11::array indptr;
  pybind11::array indices;
  pybind11::array data;
  std::size_t lines = 0;
  std::size_t length = 0;
  bool linesAreSamples = false;
};

// Which data set each sample belongs to: dataSetOf[s] below dataSets, or -1
// for a sample left out (its cells are still checked).
struct Grouping {
  std::vector<std::int64_t> dataSetOf;
  std::size_t dataSets = 0;
};

// What a table gives: the histogram and the number of samples of each data
// set, or the first cell that is no count (a whole number of at least 0),
// row by row of the table as it was given.
struct TableTally {
  std::vector<ClassHistogram> histograms;
  std::vector<std::uint64_t> samples;
  // (sample, species) of the first cell that is no count, by rows where the
  // samples are rows, by columns otherwise.
  std::optional<std::pair<std::size_t, std::size_t>> invalid;
};

enum class Counting { kIncidence, kAbundance };

// Reads the table a piece at a time without the GIL, on a few threads,
// checking for signals between pieces (it throws the KeyboardInterrupt of a
// Ctrl-C). Requires the GIL, and a grouping of the table's samples. Throws
// ValueError for sparse lines that are not canonical or do not fit.
TableTally tallyDense(const DenseLines& table, const Grouping& grouping, Counting counting,
                      bool samplesAreRows);
TableTally tallySparse(const SparseLines& table, const Grouping& grouping, Counting counting,
                       bool samplesAreRows);

}  // namespace jkspecies::python
