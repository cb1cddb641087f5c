// Vectors indexed as the estimator indexes classes and orders: from 1 to
// kMaxClasses, element 0 unused.
#pragma once

#include <array>
#include <cstddef>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

using ClassVector = std::array<double, kMaxClasses + 1>;

// A class or order number as an index.
inline std::size_t at(int index) { return static_cast<std::size_t>(index); }

// One data set as the computation takes it: S, the class count n and
// f_1 .. f_n at f[1] .. f[n] (the entries above n are not read).
struct Observations {
  double S = 0.0;
  int n = 0;
  ClassVector f;
};

}  // namespace jkspecies
