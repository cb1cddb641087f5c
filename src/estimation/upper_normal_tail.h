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

// Q(x); 0 for x above the cut-off, 1 - Q(-x) for negative x. Pure. Inline:
// the tests between orders take it once per order.
inline double upperNormalTail(double x) {
  double r = 0.0;
  const double y = std::fabs(x);
  if (!(y > kTailCutOff)) {  // a NaN takes the polynomial too
    const double u = 1.0 / (1.0 + kTailP * y);
    // Each term coefficient first, the terms added from left to right.
    const double poly = (u * kTailB1) + ((u * kTailB2) * u) + (((u * kTailB3) * u) * u) +
                        ((((u * kTailB4) * u) * u) * u) + (((((u * kTailB5) * u) * u) * u) * u);
    // poly x exp(-x^2/2) / sqrt(2 pi), with one exponential and one root.
    r = poly / std::sqrt(std::exp(x * x) * kTailTwoPi);
  }
  if (x < 0.0) r = 1.0 - r;
  return r;
}

}  // namespace jkspecies
