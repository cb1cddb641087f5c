// Species counted by frequency class, and the data set such a count makes.
// The class of a species is the number of samples it is present in
// (incidence) or the number of its individuals (abundance).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/data_set.h"
#include "input/cell_count.h"

namespace jkspecies {

// Element i (1 .. kMaxClasses): the species of class i; element
// kMoreThanClasses: those of a higher class; element 0: the species absent.
using ClassHistogram = std::array<std::uint64_t, kMoreThanClasses + 1>;

// The highest class holding a species: 0 when none does, kMoreThanClasses when
// a species lies beyond kMaxClasses.
std::uint64_t highestClass(const ClassHistogram& histogram);

// Fills `dataSet` from `histogram`: the title (cut to kTitleLength bytes or
// padded with blanks), S = the species of every class from 1 up, t = `classes`
// but at most kMaxClasses, f_i = the species of class i for i up to t and 0
// above. Species beyond t count in S only: the estimator's coefficients are 1
// above the order, so that is exact.
void fillDataSet(std::string_view title, std::uint64_t classes, const ClassHistogram& histogram,
                 DataSet& dataSet);

}  // namespace jkspecies
