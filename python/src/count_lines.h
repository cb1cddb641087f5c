// Tables of counts as Python holds them, read where they are: numpy arrays
// of any numeric dtype and layout, the columns of a DataFrame, and the
// compressed sparse rows or columns of scipy.sparse (and so biom.Table), as
// the core's lines (jkspecies::CountLines); and the core's tally of them
// (jkspecies::TableTally), which holds every table rule, run without the GIL
// on a few threads, Ctrl-C honoured between its steps.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "jkspecies/table_advice.h"

namespace jkspecies::python {

// The cell type of `dtype`, in the machine's byte order; TypeError for any
// other (text, objects, complex numbers, other widths).
CellType cellTypeOf(const pybind11::dtype& dtype);

// A table's lines and the arrays they lie in, held for as long as the lines
// are read.
struct HeldLines {
  CountLines lines;  // its dense lines are `dense` (set where they are read)
  std::vector<DenseLine> dense;
  std::vector<pybind11::object> owners;
};

// A 2-D array as lines along its axis of the smaller stride, so that each
// line is read in memory order; `samplesAxis` (0 or 1) is the axis of the
// samples.
HeldLines arrayLines(const pybind11::array& array, int samplesAxis);

// 1-D arrays of one length as the lines, each a sample (`linesAreSamples`) or
// a species: the columns of a DataFrame.
HeldLines columnLines(const pybind11::list& arrays, std::size_t length, bool linesAreSamples,
                      bool samplesAreRows);

// Compressed sparse lines, as scipy.sparse holds them (its canonical format:
// positions increasing within a line, each once): indptr and indices of one
// type, int32 or int64, data float64 or int64. TypeError for other types,
// ValueError for arrays that are not contiguous.
HeldLines sparseLines(pybind11::array indptr, pybind11::array indices, pybind11::array data,
                      std::size_t lines, std::size_t length, bool linesAreSamples,
                      bool samplesAreRows);

// What a table gives: the tally of each data set, or the first cell that is
// no count, row by row of the table as it was given.
struct TableTallies {
  std::vector<DataSetTally> dataSets;
  std::optional<CellPosition> invalid;
  RichnessData::Kind kind = RichnessData::Kind::kIncidence;
  CountChecks counts;  // what the counts say, for the table's advice (none where invalid)
};

// The tallies of `table`'s data sets, sample s in data set dataSetOf[s]
// (-1: none), and the checks of its counts (checkCounts). Requires the GIL; ValueError for a table
// that cannot be read as given (TableTally::fault), and the KeyboardInterrupt of a Ctrl-C.
TableTallies tallyLines(HeldLines& table, std::vector<std::int64_t> dataSetOf, std::size_t dataSets,
                        RichnessData::Kind kind);

}  // namespace jkspecies::python
