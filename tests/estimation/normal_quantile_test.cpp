#include "estimation/normal_quantile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jkspecies {
namespace {

struct KnownQuantile {
  double p;
  double x;
};

// The references are the quantiles of the doubles p, computed as
// sqrt(2) erfinv(2p - 1) at 400 digits with mpmath (and checked by putting
// them back through the normal distribution function), rounded to double.
constexpr KnownQuantile kKnownQuantiles[] = {
    // Central region, |p - 1/2| <= 0.425.
    {0.9, 1.2815515655446006},
    {0.1, -1.2815515655446004},
    {0.3, -0.5244005127080408},
    {0.075, -1.439531470938456},  // its edge
    {0.925, 1.4395314709384561},
    // Intermediate region, sqrt(-ln(min(p, 1 - p))) <= 5.
    {0.95, 1.6448536269514722},
    {0.975, 1.9599639845400538},
    {0.025, -1.9599639845400543},
    {0.995, 2.5758293035489004},
    {0.999, 3.090232306167813},
    {1e-10, -6.361340902404057},
    {1.0 - 1e-10, 6.361340889697422},
    // Far tail.
    {1e-11, -6.706023155495136},
    {1e-20, -9.262340089798407},
    {1e-300, -37.0470962993612},
    {std::numeric_limits<double>::denorm_min(), -38.467405617144344},
    {1.0 - 0x1p-53, 8.209536151601387},  // the largest double below 1
};

TEST(NormalQuantileTest, KnownQuantiles) {
  for (const KnownQuantile& known : kKnownQuantiles) {
    const double x = normalQuantile(known.p);
    // log and sqrt are involved: the libm may move the last bits.
    EXPECT_LE(std::fabs(x - known.x), 1e-14 * std::fabs(known.x))
        << "p = " << known.p << ": " << x << " versus " << known.x;
  }
}

// The figure the users' documentation quotes for the 95% interval, to its
// last digit.
TEST(NormalQuantileTest, DocumentedFigure) {
  const double documented = 1.959963984540054;
  EXPECT_LE(std::fabs(normalQuantile(0.975) - documented), 1e-15 * documented);
}

TEST(NormalQuantileTest, MedianIsExactlyZero) { EXPECT_EQ(normalQuantile(0.5), 0.0); }

// Every p here is a multiple of 2^-53, so 1 - p is exact and its quantile must
// be the exact opposite, in each of the three regions.
TEST(NormalQuantileTest, ExactComplementsGiveOpposites) {
  for (int k = 1; k < 1024; ++k) {
    const double p = k / 1024.0;
    EXPECT_EQ(normalQuantile(1.0 - p), -normalQuantile(p)) << "p = " << k << "/1024";
  }
  for (const double p : {0x1p-20, 0x1p-30, 0x1p-40, 0x1p-53}) {
    ASSERT_EQ(1.0 - (1.0 - p), p);
    EXPECT_EQ(normalQuantile(1.0 - p), -normalQuantile(p)) << "p = " << p;
    EXPECT_LT(normalQuantile(p), 0.0) << "p = " << p;
  }
}

TEST(NormalQuantileTest, OutsideTheOpenIntervalGivesNaN) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const double p : {0.0, -0.0, 1.0, -0.5, 1.5, kInfinity, -kInfinity,
                         std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(normalQuantile(p))) << "p = " << p;
  }
}

}  // namespace
}  // namespace jkspecies
