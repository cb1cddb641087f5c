#include "estimation/upper_normal_tail.h"

#include <cmath>

namespace jkspecies {

double upperNormalTail(double x) {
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
