// The data sets of a table, estimated with the core's table rules: the glue
// between a table's tally (table_tallies.h) and the columns of its results
// (result_columns.h). The estimates are computed a piece at a time without
// the GIL, on a few threads, Ctrl-C honoured between pieces.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "table_tallies.h"

namespace jkspecies::python {

// The data sets of `tally`, numbered from 1, data set i titled titles[i]
// (trimmed as every table trims a title): incidence in `form` (the finite
// form of each data set's own samples, or the limit form), abundance in the
// limit form. Returns the columns of the summary table, or with `orders` those
// of the order table, as ColumnWriter::columns gives them. Requires the GIL;
// ValueError for a title count that does not fit.
pybind11::list tallyEstimates(const TableTally& tally, Counting counting,
                              const std::vector<std::string>& titles, const Settings& settings,
                              bool orders, CoefficientForm form);

}  // namespace jkspecies::python
