// The finite-sample coefficients worked out in exact fractions straight from
// their definitions, independently of the library's integer form, and the
// nearest double to a fraction by MPFR's own rounding, for the tests.
#pragma once

#include <gmpxx.h>
#include <mpfr.h>

#include <array>
#include <cstdint>
#include <map>

#include "jkspecies/jkspecies.h"

namespace jkspecies::testing_support {

inline mpz_class exactInteger(std::uint64_t value) {
  mpz_class integer;
  mpz_import(integer.get_mpz_t(), 1, 1, sizeof value, 0, 0, &value);
  return integer;
}

inline mpz_class binomial(const mpz_class& n, unsigned long k) {
  mpz_class result;
  mpz_bin_ui(result.get_mpz_t(), n.get_mpz_t(), k);
  return result;
}

inline mpz_class factorialOf(unsigned long n) {
  mpz_class result;
  mpz_fac_ui(result.get_mpz_t(), n);
  return result;
}

// w_j = (-1)^j (K - j)^k / (j! (k - j)!), the weight of S_(j) in N_k.
inline mpq_class deleteWeight(std::uint64_t samples, int j, int k) {
  mpz_class power;
  const mpz_class base = exactInteger(samples) - static_cast<unsigned long>(j);
  mpz_pow_ui(power.get_mpz_t(), base.get_mpz_t(), static_cast<unsigned long>(k));
  mpq_class w(power, factorialOf(static_cast<unsigned long>(j)) *
                         factorialOf(static_cast<unsigned long>(k - j)));
  w.canonicalize();
  return j % 2 == 0 ? w : mpq_class(-w);
}

// a(i, k) = 1 - sum over j = i .. k of w_j C(K - i, j - i) / C(K, j); 1 for
// i > k. Requires 1 <= k < K.
inline mpq_class exactCoefficient(std::uint64_t samples, int i, int k) {
  mpq_class a = 1;
  if (i > k) return a;
  const mpz_class K = exactInteger(samples);
  for (int j = i; j <= k; ++j) {
    mpq_class share(binomial(K - static_cast<unsigned long>(i), static_cast<unsigned long>(j - i)),
                    binomial(K, static_cast<unsigned long>(j)));
    share.canonicalize();
    a -= deleteWeight(samples, j, k) * share;
  }
  return a;
}

// The nearest double, ties to even, as MPFR rounds a fraction to 53 bits (no
// subnormal comes up here).
inline double roundedToDouble(const mpq_class& value) {
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_set_q(x, value.get_mpq_t(), MPFR_RNDN);
  const double result = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clear(x);
  return result;
}

// a(i, k) for classes and orders 1 .. kMaxClasses, each the nearest double
// to exactCoefficient (1 for i > k; orders above those of K samples 0),
// worked out once for each K. Not for several threads at once.
using RoundedCoefficients = std::array<std::array<double, kMaxClasses + 1>, kMaxClasses + 1>;

inline const RoundedCoefficients& roundedCoefficients(std::uint64_t samples) {
  static std::map<std::uint64_t, RoundedCoefficients> worked;
  const auto found = worked.find(samples);
  if (found != worked.end()) return found->second;
  RoundedCoefficients& a = worked[samples];
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) {
      const auto cls = static_cast<std::size_t>(i);
      const auto order = static_cast<std::size_t>(k);
      a[cls][order] = k > finiteSampleOrders(samples) ? 0.0
                      : i > k                         ? 1.0
                              : roundedToDouble(exactCoefficient(samples, i, k));
    }
  }
  return a;
}

}  // namespace jkspecies::testing_support
