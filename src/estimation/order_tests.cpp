#include "estimation/order_tests.h"

#include <cmath>
#include <limits>

#include "estimation/checked_arithmetic.h"
#include "estimation/order_sums.h"
#include "estimation/upper_normal_tail.h"

namespace jkspecies {

namespace {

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
// one where it is computed (a failure is noted, 0 / 0 gives 0), without it as
// they fall, checks and all left to the caller, for one order (a double) or
// two side by side (an OrderPair, each lane as a double). Only the checked
// form notes failures: the unchecked one is never given the record.
template <bool kChecked>
struct StepChecks {
  Failures* failures;

  template <typename V>
  V value(V value, FailureSite site) const {
    if constexpr (kChecked) return checkedValue(value, site, *failures);
    return value;
  }
  template <typename V, typename Divisor>
  V divide(V numerator, Divisor denominator, FailureSite site) const {
    if constexpr (kChecked) return checkedDivide(numerator, denominator, site, *failures);
    return numerator / denominator;
  }
  template <typename V>
  V sqrt(V value, FailureSite site) const {
    if constexpr (kChecked) return checkedSqrt(value, site, *failures);
    return rootOf(value);
  }
  // VD, the variance of the step, whose factor S / (S - 1) was divided before.
  void stepVariance(double VD, double S, FailureSite site) const {
    if (kChecked && !std::isfinite(VD)) [[unlikely]] {
      // S / (S - 1), or VD itself out of range.
      failures->note(
          {S - 1.0 == 0.0 ? FailureKind::kDivisionByZero : FailureKind::kBeyondRange, site});
    }
  }
  void stepVariance(OrderPair, double, FailureSite) const { static_assert(!kChecked); }
};

template <typename V>
struct Step {
  V VD;  // its variance
  V T;   // its statistic
};

// The step from N_k to N_k+1, its variance from Q2_k, and its statistic; or
// those of k and k + 1 side by side.
template <bool kChecked, typename V>
Step<V> stepBetween(V below, V above, V Q2Sum, double S, double inflation, int k,
                    StepChecks<kChecked> checks = {}) {
  const FailureSite site{Quantity::kStepVariance, k};
  const V D = checks.value(above - below, {Quantity::kStep, k});
  const V Q2 = checks.value(Q2Sum, site);
  const V shrink = checks.divide(D * D, S, site);
  const V VD = (Q2 - shrink) * inflation;
  checks.stepVariance(VD, S, site);
  const V root = checks.sqrt(VD, site);
  const FailureSite statistic{Quantity::kStatistic, k};
  return {VD, checks.value(checks.divide(D, root, statistic), statistic)};
}

// T_k, from the estimates and Q2_k.
[[gnu::always_inline]] inline double statisticOf(const JackknifeTable& table,
                                                 const ClassVector& stepVariances, double S,
                                                 double inflation, int k, Failures& failures) {
  const double below = table.N[at(k)];
  const double above = table.N[at(k + 1)];
  Step step = stepBetween<false>(below, above, stepVariances[at(k)], S, inflation, k);
  // The estimates are finite. Whatever a check would stop (D or Q2 out of
  // range, a zero divisor, a negative VD) and each 0 / 0, which the checks
  // take as 0, leaves VD or T infinite or NaN, and so their product: only
  // then is the step taken again, check by check. (A product that is merely
  // too large for a double costs that second pass and nothing else.)
  if (!std::isfinite(step.VD * step.T)) [[unlikely]] {
    step = stepBetween<true>(below, above, stepVariances[at(k)], S, inflation, k,
                             StepChecks<true>{&failures});
  }
  return step.T;
}

// T_k for k = 1 .. n - 1, and T_n = 0.
void computeStatistics(const Observations& data, const CoefficientTables& coefficients,
                       const JackknifeTable& table, OrderTests& tests, Failures& failures) {
  const double S = data.S;
  const int n = data.n;
  ClassVector stepVariances;
  sumByOrder(StepVarianceTerms{{n, data.f.data(), coefficients.steps, table.lastNonzero}}, n - 1,
             stepVariances.data());
  // S / (S - 1) is the same for every order: divided once. With S = 1 it is
  // infinite, and so is every VD: the check of VD tells that failure apart,
  // at the point of the first order as before.
  const double inflation = S / (S - 1.0);
  // Two orders side by side: their divisions and roots, two chains that do
  // not wait on each other, each go in one instruction. A pair with a lane
  // not finite is taken again one order at a time, checks and all.
  int k = 1;
  for (; k + 1 < n; k += 2) {
    const Step step =
        stepBetween<false>(loadOrders(&table.N[at(k)]), loadOrders(&table.N[at(k + 1)]),
                           loadOrders(&stepVariances[at(k)]), S, inflation, k);
    const OrderPair probe = step.VD * step.T * 0.0;  // NaN where VD x T is not finite
    if (std::isfinite(probe[0] + probe[1])) [[likely]] {
      storeOrders(step.T, &tests.T[at(k)]);
    } else {
      tests.T[at(k)] = statisticOf(table, stepVariances, S, inflation, k, failures);
      tests.T[at(k + 1)] = statisticOf(table, stepVariances, S, inflation, k + 1, failures);
    }
  }
  if (k < n) tests.T[at(k)] = statisticOf(table, stepVariances, S, inflation, k, failures);
  if (n >= 1) tests.T[at(n)] = 0.0;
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

// exp(T^2) for the tail of |T| (T x T is |T| x |T|, bit for bit); beyond the
// cut-off, where the probability is 0, infinity, which turns the tail's
// quotient into +0 (its numerator is positive and finite). |T| > 5 exactly
// when T^2 as rounded is above 25: 25 is exact, rounding is monotonic, and
// the double just above 5 has a square that rounds above 25.
double exponentialFor(double T) {
  constexpr double kCutOffSquared = kTailCutOff * kTailCutOff;
  static_assert(kCutOffSquared == 25.0);
  const double square = T * T;
  return square > kCutOffSquared ? std::numeric_limits<double>::infinity() : std::exp(square);
}

// 2 Q(|T_k|) for k = 1 .. n, and the chosen order.
void computeProbabilities(int n, double alpha, OrderTests& tests) {
  // The exponentials first, in a loop of their own: a library call keeps no
  // value in a vector register, and the tails after it take two orders side
  // by side, with no call and no branch.
  // T_n = 0, whose exp(0) = 1 exactly is known without a call.
  ClassVector exponentials;
  for (int k = 1; k < n; ++k) exponentials[at(k)] = exponentialFor(tests.T[at(k)]);
  if (n >= 1) exponentials[at(n)] = 1.0;
  int k = 1;
  for (; k + 1 <= n; k += 2) {
    const OrderPair T = loadOrders(&tests.T[at(k)]);
    const OrderPair y = {std::fabs(T[0]), std::fabs(T[1])};
    storeOrders(upperNormalTailWithin(y, loadOrders(&exponentials[at(k)])) * 2.0, &tests.P[at(k)]);
  }
  if (k == n) {
    tests.P[at(k)] = upperNormalTailWithin(std::fabs(tests.T[at(k)]), exponentials[at(k)]) * 2.0;
  }
  int m = 1;
  while (m <= n && !(tests.P[at(m)] > alpha)) ++m;
  tests.m = m <= n ? m : 0;
}

}  // namespace

OrderTests testOrders(const Observations& data, const CoefficientTables& coefficients,
                      const JackknifeTable& table, double alpha, Failures& failures) {
  OrderTests tests;
  if (failures.any()) return tests;
  computeStatistics(data, coefficients, table, tests, failures);
  // The probabilities cannot fail: taken in a loop of their own, their
  // exponentials keep few values waiting.
  if (!failures.any()) computeProbabilities(data.n, alpha, tests);
  return tests;
}

int computeVariances(const Observations& data, const CoefficientTables& coefficients,
                     const JackknifeTable& table, OrderTests& tests,
                     std::span<OrderRow, kMaxClasses> rows, Failures& failures) {
  const int n = data.n;
  ClassVector variances;
  sumByOrder(VarianceTerms{{n, data.f.data(), coefficients.squares, table.lastNonzero}, table.N}, n,
             variances.data());
  // V_k and its root two orders at a time.
  ClassVector standardErrors;
  int k = 1;
  for (; k + 1 <= n; k += 2) {
    const OrderPair V = (data.S + loadOrders(&variances[at(k)])) - table.sumF;
    storeOrders(V, &tests.V[at(k)]);
    storeOrders(rootOf(V), &standardErrors[at(k)]);
  }
  if (k == n) {
    tests.V[at(k)] = (data.S + variances[at(k)]) - table.sumF;
    standardErrors[at(k)] = std::sqrt(tests.V[at(k)]);
  }
  for (k = 1; k <= n; ++k) {
    // sqrt(V) is finite exactly when V is finite and not negative: the
    // checks run only when it is not, and then they fail. (A root is never
    // below -0: no bound below is needed.)
    const double standardError = standardErrors[at(k)];
    if (!(standardError <= std::numeric_limits<double>::max())) [[unlikely]] {
      const FailureSite site{Quantity::kVariance, k};
      checkedSqrt(checkedValue(tests.V[at(k)], site, failures), site, failures);
      return k - 1;
    }
    rows[at(k - 1)] = {k, table.N[at(k)], standardError, tests.T[at(k)], tests.P[at(k)]};
  }
  return n;
}

}  // namespace jkspecies
