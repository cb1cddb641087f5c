#include "estimation/jackknife_estimates.h"

#include "estimation/checked_arithmetic.h"
#include "estimation/order_sums.h"

namespace jkspecies {

namespace {

// N_k = S + w(1, k) f_1 + ... + w(k, k) f_k, each term w x f_i.
struct EstimateTerms : SumOverClasses<false> {
  double S;

  double start(int) const { return S; }
  template <typename V>
  static V term(V f, V w) {
    return w * f;
  }
};

}  // namespace

JackknifeTable computeEstimates(const Observations& data, const CoefficientTables& coefficients,
                                Failures& failures) {
  const int n = data.n;
  JackknifeTable table;
  table.lastNonzero = lastNonzeroClass(data.f.data(), n);
  // From +0, the sum is never -0: the zeros above the last nonzero class
  // would leave it as it is.
  for (int i = 1; i <= table.lastNonzero; ++i) table.sumF = table.sumF + data.f[at(i)];
  checkedValue(table.sumF, {Quantity::kSumOfFrequencies}, failures);
  const bool finite =
      sumByOrder(EstimateTerms{{n, data.f.data(), coefficients.weights, table.lastNonzero}, data.S},
                 n, table.N.data());
  if (!finite) [[unlikely]] {
    // Once out of range a sum stays non-finite, so one check covers every
    // term; the first estimate out of range is the one named.
    for (int k = 1; k <= n && !failures.any(); ++k) {
      checkedValue(table.N[at(k)], {Quantity::kEstimate, k}, failures);
    }
  }
  return table;
}

}  // namespace jkspecies
