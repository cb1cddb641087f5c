// The jackknife estimates N_k of orders k = 1 .. n and the coefficients a(i, k)
// that express each estimate as a weighted sum of the frequencies:
// a(i, k) = 1 + (-1)^(i+1) C(k, i) for i <= k, and 1 for i > k.
#pragma once

#include <array>
#include <cstddef>

#include "estimation/data_set.h"

namespace jkspecies {

// a(i, k) for class i and order k, both from 1 to kMaxClasses.
class CoefficientMatrix {
 public:
  double& operator()(int i, int k) { return values_[index(i, k)]; }
  double operator()(int i, int k) const { return values_[index(i, k)]; }

 private:
  // Orders are the outer dimension: the sums over classes walk memory in turn.
  static std::size_t index(int i, int k) {
    return static_cast<std::size_t>(k) * (kMaxClasses + 1) + static_cast<std::size_t>(i);
  }
  std::array<double, (kMaxClasses + 1) * (kMaxClasses + 1)> values_{};
};

// N_k, indexed by order.
using JackknifeEstimates = ClassVector;

// Storage of the estimation, kept for the whole run; each data set overwrites
// the entries 1 .. n it uses.
struct JackknifeTable {
  std::array<double, kMaxClasses + 1> factorial{};  // i!, from 0
  CoefficientMatrix a;
  JackknifeEstimates N{};
  double sumF = 0.0;  // f_1 + ... + f_n
};

// Fills factorial(0 .. n), a(1 .. n, 1 .. n), N_1 .. N_n and sumF for `dataSet`
// with n = classCount(dataSet.t). An estimate beyond the double range ends the
// run ("KO-02").
void computeEstimates(const DataSet& dataSet, JackknifeTable& table);

}  // namespace jkspecies
