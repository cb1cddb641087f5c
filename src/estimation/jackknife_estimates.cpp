#include "estimation/jackknife_estimates.h"

#include "estimation/checked_arithmetic.h"
#include "estimation/order_sums.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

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

JackknifeTable computeEstimates(const DataSet& dataSet) {
  const int n = classCount(dataSet.t);
  JackknifeTable table;
  table.lastNonzero = lastNonzeroClass(dataSet.f.data(), n);
  // From +0, the sum is never -0: the zeros above the last nonzero class
  // would leave it as it is.
  for (int i = 1; i <= table.lastNonzero; ++i) table.sumF = table.sumF + dataSet.f[at(i)];
  checkedValue(table.sumF, {Quantity::kSumOfFrequencies});
  const bool finite =
      sumByOrder(EstimateTerms{{n, dataSet.f.data(), kSignedWeights, table.lastNonzero}, dataSet.S},
                 n, table.N.data());
  if (!finite) [[unlikely]] {
    // Once out of range a sum stays non-finite, so one check covers every
    // term; the first estimate out of range is the one named.
    for (int k = 1; k <= n; ++k) checkedValue(table.N[at(k)], {Quantity::kEstimate, k});
  }
  return table;
}

}  // namespace jkspecies
