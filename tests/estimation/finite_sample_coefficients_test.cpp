// The coefficients of K samples: against the delete-j estimates averaged over
// every subset of samples, against their definition in exact fractions,
// against the closed forms of orders 1 to 3, against values worked in exact
// fractions elsewhere, and in the limit of many samples.
#include "estimation/finite_sample_coefficients.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "estimation/exact_coefficients.h"
#include "estimation/jackknife_coefficients.h"

namespace jkspecies {
namespace {

using testing_support::binomial;
using testing_support::deleteWeight;
using testing_support::exactCoefficient;
using testing_support::exactInteger;
using testing_support::roundedToDouble;

CoefficientMatrix coefficientsOf(std::uint64_t samples) {
  CoefficientMatrix a;
  fillFiniteSampleCoefficients(samples, a);
  return a;
}

void expectIdentical(double actual, double expected, std::uint64_t K, int i, int k) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
      << "K = " << K << ", a(" << i << ", " << k << "): " << actual << " versus " << expected;
}

// N_k of one species present in the samples of `present` (a bit each) among
// K, by brute force: N_k = sum over j = 0 .. k of w_j S_(j), S_(j) the share
// of the subsets of K - j samples that hold one of its samples.
mpq_class bruteForceEstimate(int K, unsigned present, int k) {
  std::vector<long> subsets(static_cast<std::size_t>(K) + 1, 0);
  std::vector<long> holding(static_cast<std::size_t>(K) + 1, 0);
  for (unsigned subset = 0; subset < (1u << K); ++subset) {
    const auto size = static_cast<std::size_t>(std::popcount(subset));
    ++subsets[size];
    if ((subset & present) != 0) ++holding[size];
  }
  mpq_class N = 0;
  for (int j = 0; j <= k; ++j) {
    const auto kept = static_cast<std::size_t>(K - j);
    mpq_class seen(holding[kept], subsets[kept]);
    seen.canonicalize();
    N += deleteWeight(static_cast<std::uint64_t>(K), j, k) * seen;
  }
  return N;
}

// One species seen in i samples: S = 1 and f_i = 1, so N_k = 1 + (a(i, k) -
// 1) = a(i, k), whichever i samples they are.
TEST(FiniteSampleCoefficientsTest, AreTheGeneralizedJackknifeOfEverySubset) {
  for (int K = 2; K <= 12; ++K) {
    const auto samples = static_cast<std::uint64_t>(K);
    const CoefficientMatrix a = coefficientsOf(samples);
    for (int k = 1; k <= K - 1; ++k) {
      for (int i = 1; i <= K; ++i) {
        // The first i samples, and i samples spread out: the same share.
        const unsigned first = (1u << i) - 1;
        const unsigned spread = first << (K - i);
        const mpq_class bruteForce = bruteForceEstimate(K, first, k);
        ASSERT_EQ(bruteForce, bruteForceEstimate(K, spread, k)) << K << " " << i << " " << k;
        // Classes above the order, up to K, count in S only.
        if (i > k) {
          EXPECT_EQ(bruteForce, 1) << "K = " << K << ", i = " << i << ", k = " << k;
        }
        EXPECT_EQ(exactCoefficient(samples, i, k), bruteForce);
        if (i <= kMaxClasses) expectIdentical(a(i, k), roundedToDouble(bruteForce), samples, i, k);
      }
    }
  }
}

TEST(FiniteSampleCoefficientsTest, EveryOrderOfUpToSixtySamples) {
  for (std::uint64_t K = 2; K <= 60; ++K) {
    const CoefficientMatrix a = coefficientsOf(K);
    for (int k = 1; k <= finiteSampleOrders(K); ++k) {
      for (int i = 1; i <= kMaxClasses; ++i) {
        expectIdentical(a(i, k), roundedToDouble(exactCoefficient(K, i, k)), K, i, k);
      }
    }
  }
}

// N_1 = S + f_1 (K - 1) / K, N_2 = S + f_1 (2K - 3) / K - f_2 (K - 2)^2 /
// (K (K - 1)), N_3 = S + f_1 (3K - 6) / K - f_2 (3K^2 - 15K + 19) / (K (K - 1))
// + f_3 (K - 3)^3 / (K (K - 1) (K - 2)).
TEST(FiniteSampleCoefficientsTest, OrdersOneToThreeHaveTheirClosedForms) {
  std::vector<std::uint64_t> sampleCounts;
  for (std::uint64_t K = 2; K <= 120; ++K) sampleCounts.push_back(K);
  for (const std::uint64_t K : {997ull, 4096ull, 123456789ull, 18446744073709551615ull}) {
    sampleCounts.push_back(K);
  }
  for (const std::uint64_t samples : sampleCounts) {
    const mpz_class K = exactInteger(samples);
    const CoefficientMatrix a = coefficientsOf(samples);
    std::vector<std::vector<mpq_class>> closed(4);
    closed[1] = {0, 1 + mpq_class(K - 1, K)};
    closed[2] = {0, 1 + mpq_class(2 * K - 3, K), 1 - mpq_class((K - 2) * (K - 2), K * (K - 1))};
    closed[3] = {0, 1 + mpq_class(3 * K - 6, K),
                 1 - mpq_class(3 * K * K - 15 * K + 19, K * (K - 1)),
                 1 + mpq_class((K - 3) * (K - 3) * (K - 3), K * (K - 1) * (K - 2))};
    for (int k = 1; k <= 3 && k <= finiteSampleOrders(samples); ++k) {
      for (int i = 1; i <= k; ++i) {
        mpq_class expected = closed[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        expected.canonicalize();
        if (samples <= 120) {
          EXPECT_EQ(exactCoefficient(samples, i, k), expected);
        }
        expectIdentical(a(i, k), roundedToDouble(expected), samples, i, k);
      }
    }
  }
}

// Worked in exact fractions with Python's fractions module, whose conversion
// to float rounds to nearest.
struct SpotValue {
  std::uint64_t K;
  int i;
  int k;
  double a;
};

class FiniteSampleSpotValueTest : public testing::TestWithParam<SpotValue> {};

TEST_P(FiniteSampleSpotValueTest, HasItsValue) {
  const SpotValue& c = GetParam();
  expectIdentical(coefficientsOf(c.K)(c.i, c.k), c.a, c.K, c.i, c.k);
}

INSTANTIATE_TEST_SUITE_P(
    HundredsAndThousandsOfSamples, FiniteSampleSpotValueTest,
    testing::Values(
        SpotValue{200, 1, 1, 0x1.feb851eb851ecp+0}, SpotValue{200, 2, 2, 0x1.eab259d82c0c2p-7},
        SpotValue{200, 2, 5, -0x1.1673c765a0cddp+3}, SpotValue{200, 7, 13, 0x1.4d7c6a25c52d3p+10},
        SpotValue{200, 3, 50, 0x1.961fde51a1459p+13}, SpotValue{200, 25, 50, 0x1.914557acbc1e4p+41},
        SpotValue{200, 50, 50, 0x1.ffc37480ab26ap-1}, SpotValue{1000, 2, 5, -0x1.1e150354d2215p+3},
        SpotValue{1000, 7, 13, 0x1.989d647fdb8f1p+10},
        SpotValue{1000, 3, 50, 0x1.1b694f50a7c83p+14},
        SpotValue{1000, 25, 50, 0x1.df0449ae3492cp+45},
        SpotValue{1000, 50, 50, 0x1.7714ca2de8b52p-1}, SpotValue{3000, 1, 1, 0x1.ffea27983c132p+0},
        SpotValue{3000, 2, 2, 0x1.061d67ac5312ep-10}, SpotValue{3000, 7, 13, 0x1.a6493d93d09bap+10},
        SpotValue{3000, 25, 50, 0x1.733c7a9cc5737p+46},
        SpotValue{3000, 50, 50, 0x1.65b7ad7f7b2bbp-2}));

TEST(FiniteSampleCoefficientsTest, ThousandsOfSamplesAgreeWithTheDefinition) {
  for (const std::uint64_t K : {100ull, 1000ull, 5000ull}) {
    const CoefficientMatrix a = coefficientsOf(K);
    for (const int k : {1, 2, 3, 10, 24, 37, 49, 50}) {
      for (int i = 1; i <= k; ++i) {
        expectIdentical(a(i, k), roundedToDouble(exactCoefficient(K, i, k)), K, i, k);
      }
    }
  }
}

// a(i, k) - (1 + (-1)^(i+1) C(k, i)) is at most k^2 / K of the limit's weight
// (worked out in exact fractions for K from 10^4 to 10^9: the bound is
// reached at k = 1), so the coefficients close in on the limit's as K grows.
TEST(FiniteSampleCoefficientsTest, TendToTheLimitAsSamplesGrow) {
  for (const std::uint64_t K : {10000ull, 1000000ull, 1000000000ull, 1000000000000ull}) {
    const CoefficientMatrix a = coefficientsOf(K);
    for (int k = 1; k <= kMaxClasses; ++k) {
      for (int i = 1; i <= k; ++i) {
        const double limitWeight =
            binomial(k, static_cast<unsigned long>(i)).get_d() * (i % 2 == 1 ? 1.0 : -1.0);
        const double limit = 1.0 + limitWeight;
        const double bound = static_cast<double>(k * k) / static_cast<double>(K) *
                                 std::fabs(limitWeight) * (1 + 1e-9) +
                             4 * std::numeric_limits<double>::epsilon() * std::fabs(limit);
        EXPECT_LE(std::fabs(a(i, k) - limit), bound)
            << "K = " << K << ", i = " << i << ", k = " << k;
      }
    }
  }
  // With 2^64 - 1 samples every order but the even diagonal (whose limit is
  // 0) rounds to the limit's own integers, while they are exact.
  const CoefficientMatrix a = coefficientsOf(std::numeric_limits<std::uint64_t>::max());
  for (int k = 1; k <= 22; ++k) {
    for (int i = 1; i <= k; ++i) {
      if (i == k && k % 2 == 0) {
        EXPECT_GT(a(i, k), 0.0);
        EXPECT_LT(a(i, k), 1e-15);
      } else {
        EXPECT_EQ(a(i, k), kCoefficients(i, k)) << i << " " << k;
      }
    }
  }
}

TEST(FiniteSampleCoefficientsTest, OneSampleOrNoneHasNoOrder) {
  for (const std::uint64_t K : {0ull, 1ull}) {
    CoefficientMatrix a;
    a(1, 1) = 7.0;
    fillFiniteSampleCoefficients(K, a);
    EXPECT_EQ(a(1, 1), 7.0);  // left as it was
    EXPECT_EQ(a(2, 1), 0.0);
  }
  // Two samples: one order, N_1 = S + f_1 / 2, whose class 2 counts in S only.
  const CoefficientMatrix two = coefficientsOf(2);
  EXPECT_EQ(two(1, 1), 1.5);
  EXPECT_EQ(two(2, 1), 1.0);
  EXPECT_EQ(two(50, 1), 1.0);
  EXPECT_EQ(two(1, 2), 0.0);  // no order 2
}

}  // namespace
}  // namespace jkspecies
