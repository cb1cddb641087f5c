// The double nearest to a ratio of big integers, ties to even: the one
// rounding of a coefficient worked out exactly. GMP's own mpq_get_d truncates,
// which is not that.
#pragma once

#include <gmpxx.h>

namespace jkspecies {

// numerator / denominator rounded to the nearest double, ties to the even
// significand, subnormal results and zeros included; an infinity beyond the
// double range. Requires denominator > 0.
double nearestDouble(const mpz_class& numerator, const mpz_class& denominator);

}  // namespace jkspecies
