// Many data sets of the same number of classes in one call, for simulations
// and resampling: S[i] and the frequencies in row i of F, computed without
// the GIL, their summaries written straight into numpy arrays.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "jkspecies/jkspecies.h"

namespace jkspecies::python {

// Where a column's cell is empty: NaN in a column of numbers, and this in a
// column of integers (which never hold a negative value).
inline constexpr std::int64_t kEmptyInteger = -1;

// The summary columns of the data sets (S of length m, F of m rows), as a
// list of (name, values) pairs in order: numbers as float64 arrays, integers
// as int64 arrays, texts as lists of str. The data sets are numbered from 1
// and untitled. With settings.samples = K, each is of K samples, in the finite
// form (the frequencies it takes as finiteSampleFrequencies gives them).
pybind11::list manyEstimates(pybind11::array_t<double> S, pybind11::array_t<double> F,
                             const Settings& settings);

}  // namespace jkspecies::python
