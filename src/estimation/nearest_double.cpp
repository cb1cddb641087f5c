#include "estimation/nearest_double.h"

#include <mpfr.h>

#include <algorithm>

namespace jkspecies {

namespace {

// Two bits more than a double's significand: a quotient rounded to odd at
// this precision rounds to nearest at 53 bits, or at the fewer bits of a
// subnormal, exactly as the quotient itself would (Boldo and Melquiond, 2008).
constexpr mpfr_prec_t kOddPrecision = 55;

// An MPFR number for the life of a scope.
class Number {
 public:
  explicit Number(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  ~Number() { mpfr_clear(value_); }

  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// The integer exactly, at as many bits as it has.
void setExactly(Number& number, const mpz_class& integer) {
  mpfr_set_z(number.get(), integer.get_mpz_t(), MPFR_RNDN);
}

mpfr_prec_t bitsOf(const mpz_class& integer) {
  return std::max<mpfr_prec_t>(MPFR_PREC_MIN,
                               static_cast<mpfr_prec_t>(mpz_sizeinbase(integer.get_mpz_t(), 2)));
}

}  // namespace

double nearestDouble(const mpz_class& numerator, const mpz_class& denominator) {
  Number n(bitsOf(numerator));
  Number d(bitsOf(denominator));
  setExactly(n, numerator);
  setExactly(d, denominator);
  // Rounded to odd: toward zero, then, where that was inexact and left the
  // last bit 0, one unit away from zero, which sets it. MPFR's exponent range
  // is far wider than a double's, so no quotient here underflows or
  // overflows; the conversion below rounds once, into subnormals too.
  Number q(kOddPrecision);
  const int inexact = mpfr_div(q.get(), n.get(), d.get(), MPFR_RNDZ);
  if (inexact != 0 && mpfr_min_prec(q.get()) < kOddPrecision) {
    if (mpfr_sgn(q.get()) > 0) {
      mpfr_nextabove(q.get());
    } else {
      mpfr_nextbelow(q.get());
    }
  }
  return mpfr_get_d(q.get(), MPFR_RNDN);
}

}  // namespace jkspecies
