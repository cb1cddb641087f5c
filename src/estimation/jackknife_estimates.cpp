#include "estimation/jackknife_estimates.h"

#include "estimation/checked_arithmetic.h"

namespace jkspecies {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// sums[k] = S + w(1, k) f_1 + ... + w(k, k) f_k for k = 1 .. n, each added up
// in that order. The orders do not depend on each other, so their sums go
// side by side, class by class, rather than one long chain after another.
void sumEstimates(const DataSet& dataSet, int n, ClassVector& sums) {
  for (int k = 1; k <= n; ++k) sums[at(k)] = dataSet.S;
  for (int i = 1; i <= n; ++i) {
    const double f = dataSet.f[at(i)];
    const double* w = kSignedWeights.ofClass(i);
    for (int k = i; k <= n; ++k) sums[at(k)] = sums[at(k)] + w[k] * f;
  }
}

}  // namespace

void computeEstimates(const DataSet& dataSet, JackknifeTable& table) {
  const int n = classCount(dataSet.t);
  table.sumF = 0.0;
  for (int i = 1; i <= n; ++i) {
    table.sumF = table.sumF + dataSet.f[at(i)];
    table.N[at(i)] = dataSet.S;
  }
  checkedValue(table.sumF, {Quantity::kSumOfFrequencies});
  ClassVector sums;
  sumEstimates(dataSet, n, sums);
  for (int k = 1; k <= n; ++k) {
    // Once out of range a sum stays non-finite, so one check covers every term.
    table.N[at(k)] = checkedValue(sums[at(k)], {Quantity::kEstimate, k});
  }
}

}  // namespace jkspecies
