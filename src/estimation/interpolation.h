// The final estimate: between orders m - 1 and m, placed where the two-sided
// probability would equal the significance level, with its standard error.
#pragma once

#include "estimation/class_vector.h"
#include "estimation/failure.h"
#include "estimation/jackknife_coefficients.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"

namespace jkspecies {

struct Interpolation {
  double theta = 0.0;  // weight of order m; 0 unless m > 1
  double nI = 0.0;     // the interpolated estimate
  double seI = 0.0;    // its standard error
};

// nI and seI: N_1 and sqrt(V_1) when m is 1, 0 and 0 when there is no order.
// A negative variance is "LI-03", a value out of range "KO-02". `tests` is
// what testOrders and computeVariances gave for `data`, `coefficients` and
// `table`, with the same alpha.
Interpolation interpolate(const Observations& data, const CoefficientTables& coefficients,
                          const JackknifeTable& table, const OrderTests& tests, double alpha,
                          Failures& failures);

}  // namespace jkspecies
