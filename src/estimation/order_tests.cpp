#include "estimation/order_tests.h"

#include <cmath>

#include "estimation/checked_arithmetic.h"
#include "estimation/upper_normal_tail.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// T_k for k = 1 .. n - 1, and T_n = 0.
void computeStatistics(const DataSet& dataSet, int n, const JackknifeTable& table,
                       OrderTests& tests) {
  const double S = dataSet.S;
  for (int k = 1; k < n; ++k) {
    const double D = checkedValue(table.N[at(k + 1)] - table.N[at(k)], {Quantity::kStep, k});
    double Q2 = 0.0;
    // Classes above k + 1 have coefficient 1 in both orders and add nothing.
    for (int i = 1; i <= k + 1; ++i) {
      const double d = kCoefficientSteps(i, k);  // a(i, k + 1) - a(i, k)
      Q2 = Q2 + dataSet.f[at(i)] * d * d;
    }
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

double varianceOfOrder(const DataSet& dataSet, int n, const JackknifeTable& table, int k) {
  double V = -table.N[at(k)];
  // (a(i, k) x a(i, k)) x f_i, the square from the table.
  for (int i = 1; i <= n; ++i) V = V + kSquaredCoefficients(i, k) * dataSet.f[at(i)];
  V = (dataSet.S + V) - table.sumF;
  return checkedValue(V, {Quantity::kVariance, k});
}

}  // namespace

void runTests(const DataSet& dataSet, const JackknifeTable& table, OrderTests& tests,
              ReportWriter& report) {
  const int n = classCount(dataSet.t);
  computeStatistics(dataSet, n, table, tests);
  tests.m = 0;
  report.writeTitleBlock(dataSet.title);
  for (int k = 1; k <= n; ++k) {
    tests.V[at(k)] = varianceOfOrder(dataSet, n, table, k);
    const double x = std::fabs(tests.T[at(k)]);
    tests.P[at(k)] = upperNormalTail(x) * 2.0;
    if (tests.P[at(k)] > kAlpha && tests.m == 0) tests.m = k;
    const double standardError = checkedSqrt(tests.V[at(k)], {Quantity::kVariance, k});
    report.writeRow(k, table.N[at(k)], standardError, tests.T[at(k)], tests.P[at(k)]);
  }
}

}  // namespace jkspecies
