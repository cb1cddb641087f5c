// The parts of the jackknife that depend on the orders and classes alone, not
// on the data, as the tables that the computation reads: the weights w(i, k)
// of the estimates, the coefficients a(i, k) (1 for i > k), and the
// differences and squares of the coefficients that the tests between orders
// and the variances use.
//
// The limit form's are built here from the factorials i!: w(i, k) =
// (-1)^(i+1) C(k, i) and a(i, k) = 1 + w(i, k). Each value is what the running
// products and quotients give in double arithmetic; they are computed once,
// at compile time, where every operation on doubles is rounded as it is at
// run time. The finite form's coefficients come rounded from their exact
// values (finite_sample_coefficients.h), and the rest of its tables from
// them by tablesOf below.
#pragma once

#include <array>
#include <cstddef>

#include "estimation/class_vector.h"

namespace jkspecies {

// A value for class i and order k, both from 1 to kMaxClasses.
class CoefficientMatrix {
 public:
  // The values of orders k and k + 1 for an odd k start on this boundary.
  static constexpr std::size_t kPairAlignment = 2 * sizeof(double);
  // The values of class i + 1 start this many values after those of class i.
  static constexpr std::size_t kRowLength = kMaxClasses + 2;

  constexpr double& operator()(int i, int k) { return values_[index(i, k)]; }
  constexpr double operator()(int i, int k) const { return values_[index(i, k)]; }
  // The values of class i, indexed by order.
  constexpr const double* ofClass(int i) const { return values_.data() + index(i, 0); }

 private:
  // Classes are the outer dimension: the sums of all orders, taken side by
  // side one class at a time, walk memory in turn. Each class's row is an
  // even number of values long and its order 1 is at an even place, so that
  // orders 1 and 2, 3 and 4 ... go to two-double registers in one aligned load.
  static constexpr std::size_t index(int i, int k) {
    return static_cast<std::size_t>(i) * kRowLength + static_cast<std::size_t>(k) + 1;
  }
  alignas(kPairAlignment) std::array<double, (kMaxClasses + 1) * kRowLength> values_{};
};

namespace coefficients_detail {

// i! as the running product 1 x 2 x ... x i in increasing order, so that from
// 23! on each carries exactly the rounding every later coefficient depends on.
constexpr std::array<double, kMaxClasses + 1> runningFactorials() {
  std::array<double, kMaxClasses + 1> factorial{};
  factorial[0] = 1.0;
  for (int i = 1; i <= kMaxClasses; ++i) {
    factorial[static_cast<std::size_t>(i)] = factorial[static_cast<std::size_t>(i - 1)] * i;
  }
  return factorial;
}

// w(i, k) for i <= k, 0 above: the binomial coefficient from the factorials,
// the product first, then the quotient. Not exact from k = 23 on, and meant
// to be so.
constexpr CoefficientMatrix signedWeights(const std::array<double, kMaxClasses + 1>& factorial) {
  CoefficientMatrix w;
  for (int k = 1; k <= kMaxClasses; ++k) {
    const auto order = static_cast<std::size_t>(k);
    for (int i = 1; i <= k; ++i) {
      const auto cls = static_cast<std::size_t>(i);
      const double c = factorial[order] / (factorial[cls] * factorial[order - cls]);
      w(i, k) = i % 2 == 1 ? c : -c;
    }
  }
  return w;
}

constexpr CoefficientMatrix coefficients(const CoefficientMatrix& w) {
  CoefficientMatrix a;
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) a(i, k) = i <= k ? 1.0 + w(i, k) : 1.0;
  }
  return a;
}

}  // namespace coefficients_detail

// Every table of one form of the coefficients, for classes and orders 1 ..
// kMaxClasses.
struct CoefficientTables {
  // w(i, k): the weight of f_i in N_k - S; 0 for i > k.
  CoefficientMatrix weights;
  // a(i, k), and 1 for i > k.
  CoefficientMatrix coefficients;
  // a(i, k + 1) - a(i, k), for orders k below kMaxClasses and classes i <= k + 1.
  CoefficientMatrix steps;
  // a(i, k) x a(i, k).
  CoefficientMatrix squares;
};

// The steps and squares of `tables` from its coefficients, each one operation
// on doubles. In place: the tables are too large for a thread's stack to hold
// many copies.
constexpr void fillStepsAndSquares(CoefficientTables& tables) {
  const CoefficientMatrix& a = tables.coefficients;
  for (int k = 1; k < kMaxClasses; ++k) {
    for (int i = 1; i <= k + 1; ++i) tables.steps(i, k) = a(i, k + 1) - a(i, k);
  }
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) tables.squares(i, k) = a(i, k) * a(i, k);
  }
}

// The rest of `tables` from its coefficients a(i, k), each a double as given
// (1 for i > k): the weights a - 1, the steps and the squares, each one
// operation on doubles as the limit form's.
constexpr void fillFromCoefficients(CoefficientTables& tables) {
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) tables.weights(i, k) = tables.coefficients(i, k) - 1.0;
  }
  fillStepsAndSquares(tables);
}

namespace coefficients_detail {

constexpr CoefficientTables limitTables(const std::array<double, kMaxClasses + 1>& factorial) {
  CoefficientTables tables;
  tables.weights = signedWeights(factorial);
  tables.coefficients = coefficients(tables.weights);
  fillStepsAndSquares(tables);
  return tables;
}

}  // namespace coefficients_detail

// i!, for i = 0 .. kMaxClasses.
inline constexpr std::array<double, kMaxClasses + 1> kFactorials =
    coefficients_detail::runningFactorials();
// The limit form's tables.
inline constexpr CoefficientTables kLimitTables = coefficients_detail::limitTables(kFactorials);
// w(i, k) = (-1)^(i+1) C(k, i) for i <= k.
inline constexpr const CoefficientMatrix& kSignedWeights = kLimitTables.weights;
// a(i, k) = 1 + w(i, k) for i <= k, and 1 for i > k.
inline constexpr const CoefficientMatrix& kCoefficients = kLimitTables.coefficients;
inline constexpr const CoefficientMatrix& kCoefficientSteps = kLimitTables.steps;
inline constexpr const CoefficientMatrix& kSquaredCoefficients = kLimitTables.squares;

}  // namespace jkspecies
