/*
 * Checks upperNormalTail() at chosen points, on both sides of its cut-off and for negative,
 * infinite and NaN arguments, along with the constants behind it. Values that pass through the
 * exponential are compared with expectClose, the constants and the results of exactly 0 or 1 with
 * equality. The last test ties the function to kDefaultAlpha.
 */
#include "estimation/upper_normal_tail.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "estimation/order_tests.h"
#include "support/close_values.h"

namespace jkspecies {
namespace {

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Values through the exponential may differ in their last bits with the libm.
using testing_support::expectClose;

TEST(UpperNormalTailTest, ConstantsAreSinglePrecisionWidened) {
  EXPECT_EQ(kTailP, 0.23164190351963043);
  EXPECT_EQ(kTailB1, 0.31938153505325317);
  EXPECT_EQ(kTailB2, -0.35656377673149109);
  EXPECT_EQ(kTailB3, 1.7814779281616211);
  EXPECT_EQ(kTailB4, -1.8212559223175049);
  EXPECT_EQ(kTailB5, 1.3302744626998901);
  EXPECT_EQ(kTailTwoPi, 6.2831854820251465);
  EXPECT_EQ(kTailCutOff, 5.0);
  // A single widened to double has its low 29 bits zero. Here they are all ones, so this is the
  // double just below the widened 0.05.
  EXPECT_EQ(bits(kDefaultAlpha), 0x3FA999999FFFFFFFU);
  EXPECT_EQ(kDefaultAlpha, 0.050000000745058053);
}

TEST(UpperNormalTailTest, ReferenceValues) {
  expectClose(upperNormalTail(0.0), 0.500000028768504);
  expectClose(upperNormalTail(1.0), 0.1586552655106352);
  expectClose(upperNormalTail(2.0), 0.022750062533625163);
  expectClose(upperNormalTail(5.0), 2.8710500021443984e-07);
  expectClose(upperNormalTail(0.0) * 2.0, 1.000000057537008);
  // The cut-off itself still gives a value; the very next double gives exactly 0.
  EXPECT_EQ(upperNormalTail(std::nextafter(5.0, 6.0)), 0.0);
  EXPECT_EQ(upperNormalTail(8.08), 0.0);
  EXPECT_EQ(upperNormalTail(std::numeric_limits<double>::infinity()), 0.0);
}

TEST(UpperNormalTailTest, NegativeArgumentsGiveTheLowerComplement) {
  expectClose(upperNormalTail(-1.0), 0.8413447344893648);
  EXPECT_EQ(upperNormalTail(-6.0), 1.0);
}

TEST(UpperNormalTailTest, NaNTakesThePolynomial) {
  EXPECT_TRUE(std::isnan(upperNormalTail(std::numeric_limits<double>::quiet_NaN())));
}

// The two-sided probability exceeds kDefaultAlpha exactly up to this statistic.
TEST(UpperNormalTailTest, SignificanceBoundary) {
  const double boundary = 1.959962790588613;
  EXPECT_GT(upperNormalTail(boundary) * 2.0, kDefaultAlpha);
  EXPECT_LE(upperNormalTail(std::nextafter(boundary, 3.0)) * 2.0, kDefaultAlpha);
}

}  // namespace
}  // namespace jkspecies
