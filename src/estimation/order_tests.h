// The tests between successive orders: for k = 1 .. n - 1 the statistic T_k of
// the step from N_k to N_k+1, for every order the two-sided probability
// P_k = 2 Q(|T_k|), the chosen order m (the first whose probability exceeds
// alpha), and the variance V_k of each N_k with its square root.
#pragma once

#include <span>

#include "estimation/class_vector.h"
#include "estimation/failure.h"
#include "estimation/jackknife_coefficients.h"
#include "estimation/jackknife_estimates.h"

namespace jkspecies {

// The tests of one data set, entries 1 .. n of each vector; the entries
// above are left unset, as the estimation of the next data set is not worth
// 1,200 bytes of zeros.
struct OrderTests {
  ClassVector V;  // variance of N_k
  ClassVector T;  // statistic between orders k and k + 1; 0 for k = n
  ClassVector P;  // two-sided probability of T_k
  int m = 0;      // the chosen order, 0 while none is chosen
};

// T_1 .. T_n, then (unless a statistic failed) P_1 .. P_n and m; nothing when
// `failures` holds one already. `table` is what computeEstimates gave for
// `data` and `coefficients`.
OrderTests testOrders(const Observations& data, const CoefficientTables& coefficients,
                      const JackknifeTable& table, double alpha, Failures& failures);

// V_1 .. V_n into `tests`, and the rows of the orders, k at rows[k - 1]:
// k, N_k, sqrt(V_k), T_k and P_k. Returns the number of rows whose variance
// is good: n, or k - 1 when that of order k fails (noted in `failures`).
int computeVariances(const Observations& data, const CoefficientTables& coefficients,
                     const JackknifeTable& table, OrderTests& tests,
                     std::span<OrderRow, kMaxClasses> rows, Failures& failures);

}  // namespace jkspecies
