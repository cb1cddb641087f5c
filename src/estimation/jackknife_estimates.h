// The jackknife estimates N_k of orders k = 1 .. n, each a weighted sum of
// the frequencies: N_k = S + w(1, k) f_1 + ... + w(k, k) f_k, with the
// weights of one form of the coefficients (jackknife_coefficients.h).
#pragma once

#include "estimation/class_vector.h"
#include "estimation/failure.h"
#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

// N_k, indexed by order.
using JackknifeEstimates = ClassVector;

// The estimates of one data set, entries 1 .. n (those above are left unset).
struct JackknifeTable {
  JackknifeEstimates N;
  double sumF = 0.0;  // f_1 + ... + f_n
  // The last class whose f_i is not zero, 0 if none: the sums over classes
  // leave out the zeros above it (order_sums.h).
  int lastNonzero = 0;
};

// N_1 .. N_n and sumF, with the weights of `coefficients`. A sum or an
// estimate beyond the double range is "KO-02" (the first one is named).
JackknifeTable computeEstimates(const Observations& data, const CoefficientTables& coefficients,
                                Failures& failures);

}  // namespace jkspecies
