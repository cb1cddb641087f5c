#include "estimation/interpolation.h"

#include "estimation/checked_arithmetic.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

void interpolateBetween(const DataSet& dataSet, int n, const JackknifeTable& table,
                        const OrderTests& tests, double alpha, Interpolation& result) {
  const int m = tests.m;
  const double below = tests.P[at(m - 1)];
  // m is the first order whose probability exceeds alpha, and the
  // probabilities are finite: P_m-1 <= alpha < P_m, so the divisor is above 0
  // and theta lies in [0, 1], with nothing to check.
  const double theta = (alpha - below) / (tests.P[at(m)] - below);
  result.theta = theta;
  result.nI = checkedValue((1.0 - theta) * table.N[at(m - 1)] + theta * table.N[at(m)],
                           {Quantity::kInterpolation});
  double sv = dataSet.S - table.sumF;
  const int last = m < n ? m : n;
  for (int i = 1; i <= last; ++i) {
    const double aI = (1.0 - theta) * table.a(i, m - 1) + theta * table.a(i, m);
    result.aI[at(i)] = aI;
    sv = sv + (aI * aI) * dataSet.f[at(i)];
  }
  if (last < n) {
    // Above class m both coefficients are 1: aI and its square are the same
    // for every class there, taken once.
    const double aI = (1.0 - theta) * table.a(m + 1, m - 1) + theta * table.a(m + 1, m);
    const double square = aI * aI;
    for (int i = m + 1; i <= n; ++i) {
      result.aI[at(i)] = aI;
      sv = sv + square * dataSet.f[at(i)];
    }
  }
  const double variance =
      checkedValue(checkedValue(sv, {Quantity::kInterpolatedVariance}) - result.nI,
                   {Quantity::kInterpolatedVariance});
  result.seI = checkedSqrt(variance, {Quantity::kInterpolatedVariance});
}

}  // namespace

Interpolation interpolate(const DataSet& dataSet, const JackknifeTable& table,
                          const OrderTests& tests, ResultWriter& writer,
                          const EstimationSettings& settings) {
  const int n = classCount(dataSet.t);
  Interpolation result;
  if (n == 0) {
    // No order exists: nI and seI stay 0.
  } else if (tests.m <= 1) {
    result.nI = table.N[1];
    result.seI = checkedSqrt(tests.V[1], {Quantity::kVariance, 1});
  } else {
    interpolateBetween(dataSet, n, table, tests, settings.alpha, result);
  }
  FinalEstimate estimate;
  estimate.m = tests.m;
  estimate.theta = result.theta;
  estimate.estimate = result.nI;
  estimate.standardError = result.seI;
  estimate.level = settings.level;
  if (settings.intervalQuantile) {
    estimate.interval =
        confidenceInterval(dataSet.S, result.nI, result.seI, *settings.intervalQuantile);
  }
  writer.writeResults(estimate);
  return result;
}

}  // namespace jkspecies
