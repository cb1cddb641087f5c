// Q(x), the upper tail probability of the standard normal distribution, by the
// polynomial approximation 26.2.17 of Abramowitz and Stegun. Its constants are
// held at single precision and widened to double, as the probabilities this
// program has always printed were computed with them.
#pragma once

#include <cmath>

namespace jkspecies {

inline constexpr double kTailP = static_cast<double>(0.2316419f);
inline constexpr double kTailB1 = static_cast<double>(0.319381530f);
inline constexpr double kTailB2 = static_cast<double>(-0.356563782f);
inline constexpr double kTailB3 = static_cast<double>(1.781477937f);
inline constexpr double kTailB4 = static_cast<double>(-1.821255978f);
inline constexpr double kTailB5 = static_cast<double>(1.330274429f);
inline constexpr double kTailTwoPi = static_cast<double>(6.283185307f);
// Beyond this the tail is taken as 0.
inline constexpr double kTailCutOff = 5.0;

// The square root of each lane: std::sqrt for a double, lane by lane for a
// vector of doubles (the GCC and clang vector extension), which the compiler
// may take in one instruction; either way each lane is the correctly rounded
// root.
inline double rootOf(double value) { return std::sqrt(value); }
template <typename V>
requires requires(V v) { v[0] + v[1]; }
inline V rootOf(V value) { return V{std::sqrt(value[0]), std::sqrt(value[1])}; }

// Q(y) for 0 <= y <= the cut-off, given exp(y^2): the formula below, lane by
// lane for a vector of doubles (two orders' tails side by side, each as the
// scalar formula computes it).
template <typename V>
inline V upperNormalTailWithin(V y, V expOfSquare) {
  const V u = 1.0 / (1.0 + kTailP * y);
  // Each term coefficient first, the terms added from left to right.
  const V poly = (u * kTailB1) + ((u * kTailB2) * u) + (((u * kTailB3) * u) * u) +
                 ((((u * kTailB4) * u) * u) * u) + (((((u * kTailB5) * u) * u) * u) * u);
  // poly x exp(-x^2/2) / sqrt(2 pi), with one exponential and one root.
  return poly / rootOf(expOfSquare * kTailTwoPi);
}

// Q(x); 0 for x above the cut-off, 1 - Q(-x) for negative x. Pure. Inline:
// the tests between orders take it once per order.
inline double upperNormalTail(double x) {
  double r = 0.0;
  const double y = std::fabs(x);
  if (!(y > kTailCutOff)) {  // a NaN takes the polynomial too
    r = upperNormalTailWithin(y, std::exp(x * x));
  }
  if (x < 0.0) r = 1.0 - r;
  return r;
}

}  // namespace jkspecies
