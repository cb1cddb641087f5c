// Tables of counts held by numpy, a sample or site per row and a species per
// column, estimated data set by data set with the core's table rules: the
// glue between a numpy array and jkspecies::CountTable.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies::python {

// A 2-D array of doubles where numpy holds it, or, for an array whose
// elements cannot be read as doubles where they are, a C-ordered copy:
// `array` then becomes the copy, which the table reads while `array` lives.
CountTable countTable(pybind11::array_t<double>& array);

// The first cell that is not a whole count of at least 0, as (row, column).
std::optional<std::pair<std::size_t, std::size_t>> firstInvalidCell(
    pybind11::array_t<double> table);

enum class Counting { kIncidence, kAbundance };

// The data sets of `table`: `codes[r]` (0 .. titles.size() - 1) the data set
// of row r, titled `titles[code]` and numbered from 1 in the order of the
// codes. Incidence counts a data set's rows as its samples, in `form` (the
// finite form of its own samples, or the limit form); abundance pools them
// species by species, in the limit form. Returns the rows of the summary
// table, or with `orders` those of the order table, as tuples of the
// columns' cells. Throws ValueError for a cell that is no count or a code out
// of range.
pybind11::list tableEstimates(Counting counting, pybind11::array_t<double> table,
                              const pybind11::array_t<std::int64_t>& codes,
                              const std::vector<std::string>& titles, const Settings& settings,
                              bool orders, CoefficientForm form);

}  // namespace jkspecies::python
