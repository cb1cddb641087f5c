#include "estimation/interpolation.h"

#include <cmath>

#include "estimation/checked_arithmetic.h"
#include "estimation/jackknife_coefficients.h"

namespace jkspecies {

namespace {

Interpolation interpolateBetween(const Observations& data, const CoefficientMatrix& a,
                                 const JackknifeTable& table, const OrderTests& tests, double alpha,
                                 Failures& failures) {
  const int n = data.n;
  const int m = tests.m;
  const double below = tests.P[at(m - 1)];
  // m is the first order whose probability exceeds alpha, and the
  // probabilities are finite: P_m-1 <= alpha < P_m, so the divisor is above 0
  // and theta lies in [0, 1], with nothing to check.
  const double theta = (alpha - below) / (tests.P[at(m)] - below);
  Interpolation result;
  result.theta = theta;
  result.nI = checkedValue((1.0 - theta) * table.N[at(m - 1)] + theta * table.N[at(m)],
                           {Quantity::kInterpolation}, failures);
  double sv = data.S - table.sumF;
  const int last = m < n ? m : n;
  for (int i = 1; i <= last; ++i) {
    const double aI = (1.0 - theta) * a(i, m - 1) + theta * a(i, m);
    sv = sv + (aI * aI) * data.f[at(i)];
  }
  if (last < n) {
    // Above class m both coefficients are 1: aI and its square are the same
    // for every class there, taken once.
    const double aI = (1.0 - theta) * a(m + 1, m - 1) + theta * a(m + 1, m);
    const double square = aI * aI;
    for (int i = m + 1; i <= n; ++i) sv = sv + square * data.f[at(i)];
  }
  if (failures.any()) return result;
  const FailureSite site{Quantity::kInterpolatedVariance};
  const double variance =
      checkedValue(checkedValue(sv, site, failures) - result.nI, site, failures);
  if (failures.any()) return result;
  result.seI = checkedSqrt(variance, site, failures);
  return result;
}

}  // namespace

Interpolation interpolate(const Observations& data, const CoefficientTables& coefficients,
                          const JackknifeTable& table, const OrderTests& tests, double alpha,
                          Failures& failures) {
  if (data.n == 0) return {};  // no order exists: nI and seI stay 0
  if (tests.m <= 1) {
    Interpolation result;
    result.nI = table.N[1];
    result.seI = std::sqrt(tests.V[1]);
    return result;
  }
  return interpolateBetween(data, coefficients.coefficients, table, tests, alpha, failures);
}

}  // namespace jkspecies
