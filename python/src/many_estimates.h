// Many data sets of the same number of classes in one call, for simulations
// and resampling: S[i] and the frequencies in row i of F, computed without
// the GIL a piece at a time (Ctrl-C honoured between pieces), their
// summaries written straight into the fields of a numpy structured array.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

#include "jkspecies/jkspecies.h"

namespace jkspecies::python {

// Writes the summary of data set i (S of length m, F of m rows) into record
// i of `records` (m records; the fields named as the summary columns, as
// ColumnWriter::recordFields takes them). The data sets are numbered from 1
// and untitled, each with Chao's estimate, ACE/ICE and its warnings as the
// program gives them for typed counts (countsRichnessData). With
// settings.samples = K, each is of K samples, in the finite form (the
// frequencies it takes as finiteSampleFrequencies gives them). Returns the
// call's one warning (CallWarning::sentence), each data set named by its
// row of F (from 0), or "". Requires the GIL; ValueError for arrays that do
// not fit.
std::string fillManyEstimates(const pybind11::array& records, pybind11::array_t<double> S,
                              pybind11::array_t<double> F, const Settings& settings);

}  // namespace jkspecies::python
