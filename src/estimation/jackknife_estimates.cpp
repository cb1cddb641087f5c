#include "estimation/jackknife_estimates.h"

#include "estimation/checked_arithmetic.h"

namespace jkspecies {

namespace {

void prepare(const DataSet& dataSet, int n, JackknifeTable& table) {
  table.factorial[0] = 1.0;
  table.sumF = 0.0;
  for (int i = 1; i <= n; ++i) {
    table.sumF = table.sumF + dataSet.f[static_cast<std::size_t>(i)];
    table.N[static_cast<std::size_t>(i)] = dataSet.S;
    for (int j = 1; j <= n; ++j) table.a(i, j) = 1.0;
    // A running product in increasing order, so that from 23! on the values
    // carry exactly the rounding every later coefficient depends on.
    double factorial = 1.0;
    for (int j = 1; j <= i; ++j) factorial = factorial * j;
    table.factorial[static_cast<std::size_t>(i)] = factorial;
  }
  checkedValue(table.sumF, {Quantity::kSumOfFrequencies});
}

}  // namespace

void computeEstimates(const DataSet& dataSet, JackknifeTable& table) {
  const int n = classCount(dataSet.t);
  prepare(dataSet, n, table);
  const auto& factorial = table.factorial;
  for (int k = 1; k <= n; ++k) {
    const auto order = static_cast<std::size_t>(k);
    double estimate = table.N[order];
    for (int i = 1; i <= k; ++i) {
      const auto cls = static_cast<std::size_t>(i);
      // The binomial coefficient from the factorials: the product first, then
      // the quotient. Not exact from k = 23 on, and meant to be so.
      const double c = factorial[order] / (factorial[cls] * factorial[order - cls]);
      const double w = i % 2 == 1 ? c : -c;
      estimate = estimate + w * dataSet.f[cls];
      table.a(i, k) = 1.0 + w;
    }
    // Once out of range a sum stays non-finite, so one check covers every term.
    table.N[order] = checkedValue(estimate, {Quantity::kEstimate, k});
  }
}

}  // namespace jkspecies
