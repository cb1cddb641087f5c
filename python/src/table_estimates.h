// The data sets of a table, estimated with the core's table rules: the glue
// between a table's tallies (count_lines.h) and the columns of its results
// (result_columns.h). The estimates are computed a piece at a time without
// the GIL, on a few threads, Ctrl-C honoured between pieces.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "count_lines.h"
#include "jkspecies/jkspecies.h"
#include "jkspecies/table_advice.h"

namespace jkspecies::python {

// The data sets of `tallies`, numbered from 1, data set i titled titles[i]
// (trimmed as every table trims a title), as the program makes each
// (tableDataSet): incidence in `form` (the finite form of each data set's own
// samples, or the limit form), abundance in the limit form; each row with
// Chao's estimate, ACE/ICE and its warnings. Returns (columns, warning): the
// columns of the summary table, or with `orders` those of the order table,
// as ColumnWriter::columns gives them, and the call's one warning
// (CallWarning::sentence) or None, which begins with the advice for the
// table (tableAdvice of its counts' checks, named by `naming`). Requires the
// GIL; ValueError for a title count that does not fit.
pybind11::tuple tallyEstimates(const TableTallies& tallies, const std::vector<std::string>& titles,
                               const Settings& settings, bool orders, CoefficientForm form,
                               const TableNaming& naming);

}  // namespace jkspecies::python
