#include "estimation/jackknife_estimates.h"

#include "estimation/checked_arithmetic.h"

namespace jkspecies {

void computeEstimates(const DataSet& dataSet, JackknifeTable& table) {
  const int n = classCount(dataSet.t);
  table.sumF = 0.0;
  for (int i = 1; i <= n; ++i) {
    table.sumF = table.sumF + dataSet.f[static_cast<std::size_t>(i)];
    table.N[static_cast<std::size_t>(i)] = dataSet.S;
  }
  checkedValue(table.sumF, {Quantity::kSumOfFrequencies});
  for (int k = 1; k <= n; ++k) {
    const auto order = static_cast<std::size_t>(k);
    double estimate = table.N[order];
    for (int i = 1; i <= k; ++i) {
      estimate = estimate + kSignedWeights(i, k) * dataSet.f[static_cast<std::size_t>(i)];
    }
    // Once out of range a sum stays non-finite, so one check covers every term.
    table.N[order] = checkedValue(estimate, {Quantity::kEstimate, k});
  }
}

}  // namespace jkspecies
