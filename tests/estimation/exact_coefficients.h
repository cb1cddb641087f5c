// The nearest double to a fraction by MPFR's own rounding, for the tests.
#pragma once

#include <gmpxx.h>
#include <mpfr.h>

namespace jkspecies::testing_support {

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

}  // namespace jkspecies::testing_support
