// With C(K - i, j - i) / C(K, j) = (K - i)! j! / ((j - i)! K!) and j = i + s,
// the sum of a(i, k) becomes one fraction of integers:
//
//   a(i, k) = 1 - (-1)^i M(i, k) / (K (K - 1) ... (K - i + 1) (k - i)!),
//   M(i, k) = sum over s = 0 .. k - i of (-1)^s C(k - i, s) (K - i - s)^k,
//
// M(i, k) the (k - i)-th backward difference of x^k at x = K - i. For each
// order the differences of (K - 1)^k .. (K - k)^k are taken one level at a
// time, each level giving the M of one class.
#include "estimation/finite_sample_coefficients.h"

#include <gmpxx.h>

#include <array>
#include <cstddef>

#include "estimation/nearest_double.h"

namespace jkspecies {

namespace {

mpz_class integerOf(std::uint64_t value) {
  mpz_class integer;
  mpz_import(integer.get_mpz_t(), 1, 1, sizeof value, 0, 0, &value);
  return integer;
}

}  // namespace

void fillFiniteSampleCoefficients(std::uint64_t samples, CoefficientMatrix& a) {
  const int orders = finiteSampleOrders(samples);
  for (int k = 1; k <= orders; ++k) {
    for (int i = k + 1; i <= kMaxClasses; ++i) a(i, k) = 1.0;
  }
  if (orders == 0) return;
  const mpz_class K = integerOf(samples);

  // K (K - 1) ... (K - i + 1) and i!, for i = 0 .. orders.
  std::array<mpz_class, kMaxClasses + 1> falling;
  std::array<mpz_class, kMaxClasses + 1> factorial;
  falling[0] = 1;
  factorial[0] = 1;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(orders); ++i) {
    falling[i] = falling[i - 1] * (K - static_cast<unsigned long>(i - 1));
    factorial[i] = factorial[i - 1] * static_cast<unsigned long>(i);
  }

  // power[m] = (K - m)^k, for m = 1 .. k, as k goes up.
  std::array<mpz_class, kMaxClasses + 1> power;
  std::array<mpz_class, kMaxClasses + 1> difference;
  for (int k = 1; k <= orders; ++k) {
    const auto order = static_cast<std::size_t>(k);
    for (std::size_t m = 1; m < order; ++m) power[m] *= K - static_cast<unsigned long>(m);
    power[order] = K - static_cast<unsigned long>(order);
    mpz_pow_ui(power[order].get_mpz_t(), power[order].get_mpz_t(), order);

    // Level r of the differences holds, at m = 1 .. k - r, the r-th backward
    // difference at K - m; its last place is M(k - r, k).
    for (std::size_t m = 1; m <= order; ++m) difference[m] = power[m];
    for (std::size_t r = 0; r < order; ++r) {
      if (r > 0) {
        for (std::size_t m = 1; m <= order - r; ++m) difference[m] -= difference[m + 1];
      }
      const std::size_t i = order - r;
      const mpz_class denominator = falling[i] * factorial[r];
      // 1 - (-1)^i M / denominator, over the denominator.
      mpz_class numerator = denominator;
      if (i % 2 == 1) {
        numerator += difference[i];
      } else {
        numerator -= difference[i];
      }
      a(static_cast<int>(i), k) = nearestDouble(numerator, denominator);
    }
  }
}

}  // namespace jkspecies
