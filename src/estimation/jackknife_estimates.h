// The jackknife estimates N_k of orders k = 1 .. n and the coefficients a(i, k)
// that express each estimate as a weighted sum of the frequencies:
// a(i, k) = 1 + (-1)^(i+1) C(k, i) for i <= k, and 1 for i > k.
#pragma once

#include <array>

#include "input/data_set.h"
#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

// N_k, indexed by order.
using JackknifeEstimates = ClassVector;

// The estimates of one data set, entries 1 .. n (those above are left unset).
// The factorials and coefficients do not depend on the data: the table shows
// the constant ones (jackknife_coefficients.h).
struct JackknifeTable {
  static constexpr const std::array<double, kMaxClasses + 1>& factorial = kFactorials;  // i!
  static constexpr const CoefficientMatrix& a = kCoefficients;
  JackknifeEstimates N;
  double sumF = 0.0;  // f_1 + ... + f_n
  // The last class whose f_i is not zero, 0 if none: the sums over classes
  // leave out the zeros above it (order_sums.h).
  int lastNonzero = 0;
};

// N_1 .. N_n and sumF for `dataSet` with n = classCount(dataSet.t). An
// estimate beyond the double range ends the run ("KO-02").
JackknifeTable computeEstimates(const DataSet& dataSet);

}  // namespace jkspecies
