#include "estimation/confidence_interval.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "support/close_values.h"

namespace jkspecies {
namespace {

constexpr double kZ95 = 1.959963984540054;

using testing_support::expectClose;

TEST(IntervalQuantileTest, Levels) {
  // 0.95 gives the figure the users' documentation quotes, to its last digit.
  EXPECT_LE(std::fabs(intervalQuantile(0.95) - kZ95), 1e-15 * kZ95);
  // Quantiles at 0.95 and 0.995 (mpmath, 400 digits).
  expectClose(intervalQuantile(0.9), 1.6448536269514722, "level 0.9");
  expectClose(intervalQuantile(0.99), 2.5758293035489004, "level 0.99");
  // (1 + 1) / 2 is 1, where the quantile is infinite.
  EXPECT_TRUE(std::isnan(intervalQuantile(1.0)));
}

struct IntervalCase {
  const char* name;
  double S;
  double estimate;
  double se;
  double z;
  double lower;
  double upper;
  IntervalMethod method;
};

// Worked by hand in double arithmetic, the log-normal bounds confirmed at
// 60 digits with mpmath.
constexpr IntervalCase kIntervalCases[] = {
    // f0 = 35.975071393148625, ratio = 128.71753099449697 / 1294.2057617421406
    // = 0.09945677480312658, sqrt(ln(1 + ratio)) = 0.30792241999664016,
    // C = exp(z 0.30792241999664016) = 1.8285382062091364; 31 + f0 / C, 31 + f0 C.
    {"worked example", 31.0, 66.97507139314862, 11.345374872365257, kZ95, 50.67422461887243,
     96.78179251347362, IntervalMethod::kLogNormal},
    // The same at 99%: C = exp(2.5758293035489004 0.30792241999664016)
    // = 2.2103604298175306.
    {"worked example at 99%", 31.0, 66.97507139314862, 11.345374872365257, 2.5758293035489004,
     47.27565844368578, 110.51787426727634, IntervalMethod::kLogNormal},
    // N - z se = 24.20018007729973 lies below S = 30; here f0 = 4, ratio = 25 / 16
    // = 1.5625, C = exp(z sqrt(ln 2.5625)) = 6.694252117447026: 30 + 4 / C stays
    // above 30.
    {"lower bound stays above S", 30.0, 34.0, 5.0, kZ95, 30.597527540018238, 56.7770084697881,
     IntervalMethod::kLogNormal},
    // f0 = 0.5, ratio = 1600 / 0.25 = 6400, C = exp(z sqrt(ln 6401)) = 331.07908439064704:
    // N - z se would be 22.1, the lower bound is just above 100.
    {"few unseen, wide spread", 100.0, 100.5, 40.0, kZ95, 100.00151021318946, 265.53954219532346,
     IntervalMethod::kLogNormal},
    // f0 = se = 1e200: their squares are infinite and the plain ratio NaN;
    // (se / f0)^2 = 1, C = exp(z sqrt(ln 2)) = 5.112952638162769 (mpmath:
    // 1.9558170606472283e199 and 5.1129526381627694e200).
    {"squares beyond the range", 0.0, 1e200, 1e200, kZ95, 1.9558170606472287e199,
     5.1129526381627684e200, IntervalMethod::kLogNormal},
    // f0 = 1e-170, se = 3e-170: both squares are 0 and the plain ratio NaN;
    // (se / f0)^2 = 9, C = exp(z sqrt(ln 10)) = 19.572049895589718.
    {"squares below the range", 0.0, 1e-170, 3e-170, kZ95, 5.1093268479012804e-172,
     1.9572049895589718e-169, IntervalMethod::kLogNormal},
    // f0 = -1.5: z se = 3.919927969080108, 38.5 -+ z se.
    {"estimate below S", 40.0, 38.5, 2.0, kZ95, 34.580072030919894, 42.419927969080106,
     IntervalMethod::kNormal},
    // f0 = 0: z se = 5.879891953620162, 25 -+ z se.
    {"estimate equal to S", 25.0, 25.0, 3.0, kZ95, 19.120108046379837, 30.879891953620163,
     IntervalMethod::kNormal},
    // se = 0: z se = 0, the interval is the point N.
    {"no standard error", 20.0, 26.5, 0.0, kZ95, 26.5, 26.5, IntervalMethod::kNormal},
};

TEST(ConfidenceIntervalTest, WorkedCases) {
  for (const IntervalCase& c : kIntervalCases) {
    SCOPED_TRACE(c.name);
    Failures failures;
    const Interval interval = confidenceInterval(c.S, c.estimate, c.se, c.z, failures);
    EXPECT_FALSE(failures.any());
    EXPECT_EQ(interval.method, c.method);
    if (c.method == IntervalMethod::kLogNormal) {
      // Through exp, log and sqrt: the libm may move the last bits.
      expectClose(interval.lower, c.lower, "lower");
      expectClose(interval.upper, c.upper, "upper");
      EXPECT_GT(interval.lower, c.S);
      // Asymmetric: further above N than below it.
      EXPECT_GT(interval.upper - c.estimate, c.estimate - interval.lower);
    } else {
      // Only a product and a sum: exact.
      EXPECT_EQ(interval.lower, c.lower);
      EXPECT_EQ(interval.upper, c.upper);
    }
  }
}

// The point of the log-normal interval: the symmetric one would claim fewer
// species than were seen.
TEST(ConfidenceIntervalTest, LowerBoundNeverBelowTheSpeciesSeen) {
  const double S = 30.0, estimate = 34.0, se = 5.0;
  ASSERT_LT(estimate - kZ95 * se, S);
  Failures failures;
  EXPECT_GT(confidenceInterval(S, estimate, se, kZ95, failures).lower, S);
}

// Wherever the plain ratio (se se) / (f0 f0) is finite, the interval is the
// one of the formula as written, bit for bit: the quotient squared only
// stands in where that ratio is not finite.
TEST(ConfidenceIntervalTest, AFinitePlainRatioGivesTheBoundsOfTheFormulaAsWritten) {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> exponent(-160.0, 150.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int compared = 0;
  for (int draw = 0; draw < 500; ++draw) {
    const double scale = std::pow(10.0, exponent(random));
    const double S = unit(random) < 0.3 ? 0.0 : scale * 100.0 * unit(random);
    const double estimate = S + scale * (0.01 + 10.0 * unit(random));
    const double se = scale * std::pow(10.0, 6.0 * unit(random) - 3.0);
    const double z = unit(random) < 0.5 ? kZ95 : 0.5 + 3.0 * unit(random);
    const double f0 = estimate - S;
    const double ratio = (se * se) / (f0 * f0);
    if (!(f0 > 0.0) || !std::isfinite(ratio)) continue;
    const double C = std::exp(z * std::sqrt(std::log(1.0 + ratio)));
    Failures failures;
    const Interval interval = confidenceInterval(S, estimate, se, z, failures);
    SCOPED_TRACE(testing::Message() << "S " << S << ", N " << estimate << ", se " << se);
    ASSERT_FALSE(failures.any());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(interval.lower),
              std::bit_cast<std::uint64_t>(S + f0 / C));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(interval.upper),
              std::bit_cast<std::uint64_t>(S + f0 * C));
    ++compared;
  }
  EXPECT_GT(compared, 400);
}

struct OverflowCase {
  const char* name;
  double S;
  double estimate;
  double se;
  double z;
};

constexpr OverflowCase kOverflowCases[] = {
    // se^2 = inf, so ratio and C are infinite.
    {"factor C", 31.0, 66.97507139314862, 1e200, kZ95},
    // f0 = 1e-310, se = 1.4142135623730929e-155, the data set S = 0, f_1 =
    // 1e-310: even se / f0 squared is infinite, and so is C.
    {"ratio even as (se / f0)^2", 0.0, 1e-310, 1.4142135623730929e-155, kZ95},
    // C = exp(840 sqrt(ln 2)) = 5.27e303 is finite, f0 C = 5.27e308 is not.
    {"upper bound", 10.0, 100010.0, 1e5, 840.0},
    // f0 < 0: z se = inf.
    {"normal bounds", 40.0, 38.5, 1e308, kZ95},
};

TEST(ConfidenceIntervalTest, BeyondTheDoubleRangeIsAFailure) {
  for (const OverflowCase& c : kOverflowCases) {
    SCOPED_TRACE(c.name);
    Failures failures;
    confidenceInterval(c.S, c.estimate, c.se, c.z, failures);
    ASSERT_TRUE(failures.any());
    EXPECT_EQ(tagOf(failures.first().kind), "KO-02");
    char buffer[256];
    EXPECT_EQ(writeSentence(failures.first(), buffer),
              "the confidence interval exceeds the range of double precision");
  }
}

}  // namespace
}  // namespace jkspecies
