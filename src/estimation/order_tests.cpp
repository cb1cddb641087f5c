#include "estimation/order_tests.h"

#include <algorithm>
#include <cmath>

#include "estimation/checked_arithmetic.h"
#include "estimation/upper_normal_tail.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// The orders' sums do not depend on each other: each is added up term by term
// in its own order of classes, but the sums go side by side, class by class,
// rather than one long chain after another.

// sums[k] = f_1 d(1, k)^2 + ... + f_k+1 d(k + 1, k)^2 for k = 1 .. n - 1, with
// d(i, k) = a(i, k + 1) - a(i, k) and each term (f_i x d) x d. Classes above
// k + 1 have coefficient 1 in both orders and add nothing.
void sumStepVariances(const DataSet& dataSet, int n, ClassVector& sums) {
  for (int k = 1; k < n; ++k) sums[at(k)] = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double f = dataSet.f[at(i)];
    const double* d = kCoefficientSteps.ofClass(i);
    for (int k = std::max(i - 1, 1); k < n; ++k) sums[at(k)] = sums[at(k)] + f * d[k] * d[k];
  }
}

// T_k for k = 1 .. n - 1, and T_n = 0.
void computeStatistics(const DataSet& dataSet, int n, const JackknifeTable& table,
                       OrderTests& tests) {
  const double S = dataSet.S;
  ClassVector stepVariances;
  sumStepVariances(dataSet, n, stepVariances);
  for (int k = 1; k < n; ++k) {
    const double D = checkedValue(table.N[at(k + 1)] - table.N[at(k)], {Quantity::kStep, k});
    const double Q2 = stepVariances[at(k)];
    checkedValue(Q2, {Quantity::kStepVariance, k});
    const double shrink = checkedDivide(D * D, S, {Quantity::kStepVariance, k});
    const double inflation = checkedDivide(S, S - 1.0, {Quantity::kStepVariance, k});
    const double VD = checkedValue((Q2 - shrink) * inflation, {Quantity::kStepVariance, k});
    const double root = checkedSqrt(VD, {Quantity::kStepVariance, k});
    tests.T[at(k)] =
        checkedValue(checkedDivide(D, root, {Quantity::kStatistic, k}), {Quantity::kStatistic, k});
  }
  if (n >= 1) tests.T[at(n)] = 0.0;
}

// sums[k] = -N_k + a(1, k)^2 f_1 + ... + a(n, k)^2 f_n for k = 1 .. n, each term
// (a x a) x f_i, the square from the table.
void sumVariances(const DataSet& dataSet, int n, const JackknifeTable& table, ClassVector& sums) {
  for (int k = 1; k <= n; ++k) sums[at(k)] = -table.N[at(k)];
  for (int i = 1; i <= n; ++i) {
    const double f = dataSet.f[at(i)];
    const double* squares = kSquaredCoefficients.ofClass(i);
    for (int k = 1; k <= n; ++k) sums[at(k)] = sums[at(k)] + squares[k] * f;
  }
}

// V_k from its sum.
double varianceOfOrder(const DataSet& dataSet, const JackknifeTable& table, double sum, int k) {
  const double V = (dataSet.S + sum) - table.sumF;
  return checkedValue(V, {Quantity::kVariance, k});
}

}  // namespace

void runTests(const DataSet& dataSet, const JackknifeTable& table, OrderTests& tests,
              ResultWriter& writer, double alpha) {
  const int n = classCount(dataSet.t);
  computeStatistics(dataSet, n, table, tests);
  tests.m = 0;
  writer.writeTitleBlock(dataSet.title);
  ClassVector variances;
  sumVariances(dataSet, n, table, variances);
  for (int k = 1; k <= n; ++k) {
    tests.V[at(k)] = varianceOfOrder(dataSet, table, variances[at(k)], k);
    const double x = std::fabs(tests.T[at(k)]);
    tests.P[at(k)] = upperNormalTail(x) * 2.0;
    if (tests.P[at(k)] > alpha && tests.m == 0) tests.m = k;
    const double standardError = checkedSqrt(tests.V[at(k)], {Quantity::kVariance, k});
    writer.writeRow(k, table.N[at(k)], standardError, tests.T[at(k)], tests.P[at(k)]);
  }
}

}  // namespace jkspecies
