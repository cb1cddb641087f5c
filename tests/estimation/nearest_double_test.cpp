// The one rounding of an exact fraction to a double: to nearest, ties to
// even, subnormals included, where GMP's mpq_get_d truncates.
#include "estimation/nearest_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "estimation/exact_coefficients.h"

namespace jkspecies {
namespace {

using testing_support::roundedToDouble;

// An exact integer: the cases need powers up to 2^1134, far beyond the built-in types.
mpz_class powerOfTwo(unsigned long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 2, exponent);
  return power;
}

struct RoundingCase {
  std::string name;
  mpz_class numerator;
  mpz_class denominator;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of its raw
// bytes.
void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class NearestDoubleTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(NearestDoubleTest, RoundsOnce) {
  const RoundingCase& c = GetParam();
  const double rounded = nearestDouble(c.numerator, c.denominator);
  // Compared as bits, since == would take -0 for 0.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(rounded), std::bit_cast<std::uint64_t>(c.expected))
      << rounded << " versus " << c.expected;
}

constexpr double kSmallest = std::numeric_limits<double>::denorm_min();  // 2^-1074

// Doubles from 2^53 to 2^54 lie 2 apart, so 2^53 + 1 and 2^53 + 3 are ties and go to the neighbour
// with the even significand, 2^53 and 2^53 + 4. The cases just beside a tie differ from it by
// 2^-60, which is lost if the remainder of the division is ignored. Below the normal range the
// spacing is 2^-1074: 3 / 2^1076 is 0.75 of it and gives 1, 3 / 2^1075 is 1.5 and ties to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestDoubleTest,
    testing::Values(RoundingCase{"OneTenthRoundsUp", 1, 10, 0x1.999999999999ap-4},
                    RoundingCase{"MinusOneTenth", -1, 10, -0x1.999999999999ap-4},
                    RoundingCase{"OneThirdRoundsDown", 1, 3, 0x1.5555555555555p-2},
                    RoundingCase{"TwoThirds", 2, 3, 0x1.5555555555555p-1},
                    RoundingCase{"Zero", 0, 7, 0.0}, RoundingCase{"Exact", 3, 4, 0.75},
                    RoundingCase{"TieToEvenDown", powerOfTwo(53) + 1, 1, 0x1p53},
                    RoundingCase{"TieToEvenUp", powerOfTwo(53) + 3, 1, 0x1p53 + 4},
                    RoundingCase{"NegativeTie", -(powerOfTwo(53) + 1), 1, -0x1p53},
                    RoundingCase{"JustAboveATie", (powerOfTwo(53) + 1) * powerOfTwo(60) + 1,
                                 powerOfTwo(60), 0x1p53 + 2},
                    RoundingCase{"JustBelowATie", (powerOfTwo(53) + 1) * powerOfTwo(60) - 1,
                                 powerOfTwo(60), 0x1p53},
                    RoundingCase{"SmallestSubnormal", 1, powerOfTwo(1074), kSmallest},
                    RoundingCase{"ThreeQuartersOfTheSmallest", 3, powerOfTwo(1076), kSmallest},
                    RoundingCase{"HalfTheSmallestTiesToZero", 1, powerOfTwo(1075), 0.0},
                    RoundingCase{"ThreeHalvesTieToTwo", 3, powerOfTwo(1075), 2 * kSmallest},
                    RoundingCase{"FiveQuartersToOne", 5, powerOfTwo(1076), kSmallest},
                    // (1/2 + 2^-60) x 2^-1074: rounded first to 53 bits it would become
                    // half the smallest exactly, a tie, and then 0.
                    RoundingCase{"NoDoubleRoundingIntoSubnormals", powerOfTwo(59) + 1,
                                 powerOfTwo(1075 + 59), kSmallest},
                    RoundingCase{"BeyondTheRange", powerOfTwo(1024), 1,
                                 std::numeric_limits<double>::infinity()}));

TEST(NearestDoubleTest, GmpsOwnConversionTruncates) {
  // Why the library does not use it.
  EXPECT_EQ(mpq_class(1, 10).get_d(), 0x1.9999999999999p-4);
  // What 53 bits cut off from 1/10 is 0.6 of the last place, so nearest ends in a where truncation
  // ends in 9.
  EXPECT_EQ(nearestDouble(1, 10), 0.1);
}

// Both generators have fixed seeds, so each run draws the same fractions. Nonzero magnitudes stay
// between 2^-300 and 2^300, so subnormals and overflow are left to the cases above.
TEST(NearestDoubleTest, AgreesWithMpfrOnRandomFractions) {
  std::mt19937_64 random(19);
  gmp_randclass bits(gmp_randinit_default);
  bits.seed(20261230);
  for (int n = 0; n < 20000; ++n) {
    const auto size = static_cast<unsigned long>(1 + random() % 300);
    mpz_class numerator = bits.get_z_bits(size);
    // get_z_bits can return 0; the 1 added keeps the denominator positive.
    mpz_class denominator = bits.get_z_bits(1 + random() % 300) + 1;
    if (random() % 2 == 0) numerator = -numerator;
    mpq_class value(numerator, denominator);
    // GMP's rational arithmetic expects lowest terms. nearestDouble gets the pair unreduced, so
    // common factors must not change its result.
    value.canonicalize();
    EXPECT_EQ(nearestDouble(numerator, denominator), roundedToDouble(value))
        << numerator.get_str() << " / " << denominator.get_str();
  }
}

}  // namespace
}  // namespace jkspecies
