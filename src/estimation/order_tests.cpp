#include "estimation/order_tests.h"

#include <cmath>
#include <limits>

#include "estimation/checked_arithmetic.h"
#include "estimation/order_sums.h"
#include "estimation/upper_normal_tail.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Q2_k = f_1 d(1, k)^2 + ... + f_k+1 d(k + 1, k)^2 for k = 1 .. n - 1, with
// d(i, k) = a(i, k + 1) - a(i, k) and each term (f_i x d) x d. Classes above
// k + 1 have coefficient 1 in both orders and add nothing.
struct StepVarianceTerms : SumOverClasses<false, 1> {
  double start(int) const { return 0.0; }
  template <typename V>
  static V term(V f, V d) {
    return f * d * d;
  }
};

// The values of the checks below, as they are computed: with kChecked each
// one where it is computed (a failure ends the run, 0 / 0 gives 0), without
// it as they fall, checks and all left to the caller.
template <bool kChecked>
struct StepChecks {
  static double value(double value, FailureSite site) {
    return kChecked ? checkedValue(value, site) : value;
  }
  static double divide(double numerator, double denominator, FailureSite site) {
    return kChecked ? checkedDivide(numerator, denominator, site) : numerator / denominator;
  }
  static double sqrt(double value, FailureSite site) {
    return kChecked ? checkedSqrt(value, site) : std::sqrt(value);
  }
  // VD, the variance of the step, whose factor S / (S - 1) was divided before.
  static void stepVariance(double VD, double S, FailureSite site) {
    if (kChecked && !std::isfinite(VD)) [[unlikely]] {
      if (S - 1.0 == 0.0) failDivisionByZero(site);  // S / (S - 1)
      failBeyondRange(site);
    }
  }
};

struct Step {
  double VD;  // its variance
  double T;   // its statistic
};

// The step from N_k to N_k+1, its variance from Q2_k, and its statistic.
template <bool kChecked>
Step stepBetween(double below, double above, double Q2Sum, double S, double inflation, int k) {
  using Checks = StepChecks<kChecked>;
  const FailureSite site{Quantity::kStepVariance, k};
  const double D = Checks::value(above - below, {Quantity::kStep, k});
  const double Q2 = Checks::value(Q2Sum, site);
  const double shrink = Checks::divide(D * D, S, site);
  const double VD = (Q2 - shrink) * inflation;
  Checks::stepVariance(VD, S, site);
  const double root = Checks::sqrt(VD, site);
  const FailureSite statistic{Quantity::kStatistic, k};
  return {VD, Checks::value(Checks::divide(D, root, statistic), statistic)};
}

// T_k for k = 1 .. n - 1, and T_n = 0.
void computeStatistics(const DataSet& dataSet, int n, const JackknifeTable& table,
                       OrderTests& tests) {
  const double S = dataSet.S;
  ClassVector stepVariances;
  sumByOrder(StepVarianceTerms{{n, dataSet.f.data(), kCoefficientSteps, table.lastNonzero}}, n - 1,
             stepVariances.data());
  // S / (S - 1) is the same for every order: divided once. With S = 1 it is
  // infinite, and so is every VD: the check of VD tells that failure apart,
  // at the point of the first order as before.
  const double inflation = S / (S - 1.0);
  for (int k = 1; k < n; ++k) {
    const double below = table.N[at(k)];
    const double above = table.N[at(k + 1)];
    Step step = stepBetween<false>(below, above, stepVariances[at(k)], S, inflation, k);
    // The estimates are finite. Whatever a check would stop (D or Q2 out of
    // range, a zero divisor, a negative VD) and each 0 / 0, which the checks
    // take as 0, leaves VD or T infinite or NaN, and so their product: only
    // then is the step taken again, check by check. (A product that is merely
    // too large for a double costs that second pass and nothing else.)
    if (!std::isfinite(step.VD * step.T)) [[unlikely]] {
      step = stepBetween<true>(below, above, stepVariances[at(k)], S, inflation, k);
    }
    tests.T[at(k)] = step.T;
  }
  if (n >= 1) tests.T[at(n)] = 0.0;
}

// 2 Q(0). T = 0 comes in every data set, as the last order's statistic: its
// probability is taken once in the run.
double probabilityOfZero() {
  static const double kProbability = upperNormalTail(0.0) * 2.0;
  return kProbability;
}

// -N_k + a(1, k)^2 f_1 + ... + a(n, k)^2 f_n for k = 1 .. n, each term
// (a x a) x f_i, the square from the table.
struct VarianceTerms : SumOverClasses<true> {
  const JackknifeEstimates& N;

  double start(int k) const { return -N[at(k)]; }
  template <typename V>
  static V term(V f, V squares) {
    return squares * f;
  }
};

// 2 Q(|T_k|) for k = 1 .. n, and the chosen order.
void computeProbabilities(int n, double alpha, OrderTests& tests) {
  const double probabilityOfNoStep = probabilityOfZero();
  for (int k = 1; k <= n; ++k) {
    const double T = tests.T[at(k)];
    tests.P[at(k)] = T == 0.0 ? probabilityOfNoStep : upperNormalTail(std::fabs(T)) * 2.0;
  }
  int m = 1;
  while (m <= n && !(tests.P[at(m)] > alpha)) ++m;
  tests.m = m <= n ? m : 0;
}

}  // namespace

OrderTests runTests(const DataSet& dataSet, const JackknifeTable& table, ResultWriter& writer,
                    double alpha) {
  const int n = classCount(dataSet.t);
  OrderTests tests;
  computeStatistics(dataSet, n, table, tests);
  // The probabilities cannot fail: taken before the rows, in a loop of their
  // own, their exponentials keep few values waiting.
  computeProbabilities(n, alpha, tests);
  writer.writeTitleBlock(dataSet.title);
  ClassVector variances;
  sumByOrder(VarianceTerms{{n, dataSet.f.data(), kSquaredCoefficients, table.lastNonzero}, table.N},
             n, variances.data());
  for (int k = 1; k <= n; ++k) {
    const double V = (dataSet.S + variances[at(k)]) - table.sumF;
    tests.V[at(k)] = V;
    // sqrt(V) is finite exactly when V is finite and not negative: the
    // checks run only when it is not, and then they fail. (A root is never
    // below -0: no bound below is needed.)
    const double standardError = std::sqrt(V);
    if (!(standardError <= std::numeric_limits<double>::max())) [[unlikely]] {
      checkedSqrt(checkedValue(V, {Quantity::kVariance, k}), {Quantity::kVariance, k});
    }
    writer.writeRow(k, table.N[at(k)], standardError, tests.T[at(k)], tests.P[at(k)]);
  }
  return tests;
}

}  // namespace jkspecies
