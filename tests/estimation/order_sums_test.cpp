#include "estimation/order_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "estimation/estimation_fixture.h"
#include "estimation/jackknife_coefficients.h"
#include "estimation/jackknife_estimates.h"

namespace jkspecies {
namespace {

// The three shapes of sum the estimation has: orders that take the classes up
// to their own (estimates), up to the next (step variances), or all of them
// (variances); terms c x f or (f x c) x c.
template <bool kAll, int kLagOf, bool kTwice>
struct TestTerms : SumOverClasses<kAll, kLagOf> {
  const double* starts;

  double start(int k) const { return starts[k]; }
  template <typename V>
  static V term(V f, V c) {
    if constexpr (kTwice) {
      return f * c * c;
    } else {
      return c * f;
    }
  }
};

// The loops the sums stand for: one order after another, class by class.
template <typename Terms>
ClassVector referenceSums(const Terms& terms, int orders) {
  ClassVector sums{};
  for (int k = 1; k <= orders; ++k) {
    double sum = terms.start(k);
    const int last = Terms::kAllClasses ? terms.classes : k + Terms::kLag;
    for (int i = 1; i <= last; ++i) sum = sum + Terms::term(terms.f[i], terms.c(i, k));
    sums[static_cast<std::size_t>(k)] = sum;
  }
  return sums;
}

// Values where the sign of a zero shows: many zeros of both signs, negative
// and fractional values, now and then a large one.
double drawValue(std::mt19937_64& random) {
  switch (random() % 8) {
    case 0:
      return 0.0;
    case 1:
    case 2:
      return -0.0;
    case 3:
      return -static_cast<double>(random() % 7) - 0.25;
    case 4:
      return std::ldexp(static_cast<double>(random() % 1000), -static_cast<int>(random() % 9));
    case 5:
      return static_cast<double>(random() % 100000) * 1e10;
    default:
      return static_cast<double>(random() % 400);
  }
}

template <typename Terms>
void expectSameSums(const Terms& terms, int orders, int round) {
  ClassVector sums{};
  sumByOrder(terms, orders, sums.data());
  const ClassVector expected = referenceSums(terms, orders);
  for (int k = 1; k <= orders; ++k) {
    const auto at = static_cast<std::size_t>(k);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[at]), std::bit_cast<std::uint64_t>(expected[at]))
        << "round " << round << ", " << orders << " orders, order " << k << ": " << sums[at]
        << " versus " << expected[at];
  }
}

// The three shapes of sum for every number of orders.
void expectSameSumsOfEveryShape(const ClassVector& f, const ClassVector& starts, int round) {
  for (int orders = 0; orders <= kMaxClasses; ++orders) {
    expectSameSums(TestTerms<false, 0, false>{{orders, f.data(), kSignedWeights}, starts.data()},
                   orders, round);
    if (orders < kMaxClasses) {
      expectSameSums(
          TestTerms<false, 1, true>{{orders + 1, f.data(), kCoefficientSteps}, starts.data()},
          orders, round);
    }
    expectSameSums(
        TestTerms<true, 0, false>{{orders, f.data(), kSquaredCoefficients}, starts.data()}, orders,
        round);
  }
}

// Every number of orders, so every block width and every boundary between
// blocks, against the loops, bit for bit: the sign of a zero sum included.
TEST(SumByOrderTest, EveryOrderSumsItsOwnClassesInOrder) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 40; ++round) {
    ClassVector f{};
    ClassVector starts{};
    // Every other round only zeros, mostly negative: sums that stay zero to
    // the end, whose sign each term can turn.
    const bool zeros = round % 2 == 0;
    for (double& value : f) value = zeros ? (random() % 8 == 0 ? 0.0 : -0.0) : drawValue(random);
    for (double& value : starts) value = round % 4 < 2 ? -0.0 : drawValue(random);
    expectSameSumsOfEveryShape(f, starts, round);
  }
}

// Frequencies that end in zeros of both signs, the sums left out above the
// last nonzero class: bit for bit the loops over every class, also where a
// sum is still zero when the zeros begin (-0 starts, a single nonzero class
// that cancels, no nonzero class at all).
TEST(SumByOrderTest, TrailingZerosLeaveTheSumsAsTheLoopsHaveThem) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 60; ++round) {
    for (int nonzero = 0; nonzero <= kMaxClasses; nonzero += 1 + round % 5) {
      ClassVector f{};
      ClassVector starts{};
      for (int i = 1; i <= kMaxClasses; ++i) {
        const bool zero = i > nonzero || random() % 4 == 0;
        f[static_cast<std::size_t>(i)] =
            zero ? (random() % 3 == 0 ? 0.0 : -0.0) : drawValue(random) + 1.0;
      }
      for (double& value : starts) {
        value = round % 3 == 0 ? -0.0 : (round % 3 == 1 ? 0.0 : drawValue(random));
      }
      if (round % 6 == 4 && nonzero >= 1) {
        // Zeros up to the last nonzero class, whose term 1 x f_i cancels the
        // start in the variances of the orders below it.
        for (int i = 1; i < nonzero; ++i) f[static_cast<std::size_t>(i)] = -0.0;
        for (double& value : starts) value = -f[static_cast<std::size_t>(nonzero)];
      }
      expectSameSumsOfEveryShape(f, starts, round);
    }
  }
}

TEST(SumByOrderTest, LastNonzeroClassSkipsZerosOfBothSigns) {
  struct Case {
    std::vector<double> f;  // f_1 ..
    int expected;
  };
  const Case cases[] = {
      {{}, 0},        {{0.0, -0.0}, 0},   {{1, 0, -0.0}, 1},
      {{0, 2, 0}, 2}, {{-3, 0, 0, 4}, 4}, {{std::nan(""), 0}, 1},
  };
  for (const Case& c : cases) {
    ClassVector f{};
    for (std::size_t i = 0; i < c.f.size(); ++i) f[i + 1] = c.f[i];
    EXPECT_EQ(lastNonzeroClass(f.data(), static_cast<int>(c.f.size())), c.expected)
        << c.f.size() << " classes, expected " << c.expected;
  }
}

// The estimates as computeEstimates gives them: S = -0 and zero frequencies
// keep the negative zero as far as the plain sums do.
TEST(SumByOrderTest, EstimatesKeepTheSignOfAZeroSpeciesCount) {
  const Observations dataSet =
      testing_support::observations(-0.0, {-0.0, -0.0, 0.0, 3, 0, 0, 0, 0, 0, 1});
  Failures failures;
  const JackknifeTable table = computeEstimates(dataSet, kLimitTables, failures);
  EXPECT_TRUE(std::signbit(table.N[1]) && table.N[1] == 0.0);  // -0 + 1 x -0
  for (std::size_t k = 1; k <= 10; ++k) {
    double sum = dataSet.S;
    for (std::size_t i = 1; i <= k; ++i) {
      sum = sum + kSignedWeights(static_cast<int>(i), static_cast<int>(k)) * dataSet.f[i];
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(table.N[k]), std::bit_cast<std::uint64_t>(sum))
        << "order " << k;
  }
}

}  // namespace
}  // namespace jkspecies
