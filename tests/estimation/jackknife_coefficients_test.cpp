#include "estimation/jackknife_coefficients.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace jkspecies {
namespace {

// The same double, bit for bit.
void expectIdentical(double actual, double expected, int i, int k) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
      << "at (" << i << ", " << k << "): " << actual << " versus " << expected;
}

// i! as a fresh running product at run time, as each data set once made it.
double runningProduct(int i) {
  double factorial = 1.0;
  for (int j = 1; j <= i; ++j) factorial = factorial * j;
  return factorial;
}

TEST(JackknifeCoefficientsTest, FactorialsAreRunningProducts) {
  for (int i = 0; i <= kMaxClasses; ++i) {
    expectIdentical(kFactorials[static_cast<std::size_t>(i)], runningProduct(i), i, 0);
  }
  EXPECT_EQ(kFactorials[5], 120.0);
  EXPECT_EQ(kFactorials[22], 1124000727777607680000.0);   // still exact
  EXPECT_EQ(kFactorials[23], 25852016738884978212864.0);  // 23! rounded
}

// Up to k = 22 every factorial is exact in a double, so each weight is the
// binomial coefficient itself, which Pascal's triangle gives in integers.
TEST(JackknifeCoefficientsTest, WeightsAreBinomialCoefficientsWhileExact) {
  constexpr int kExactOrders = 22;
  std::vector<std::uint64_t> row{1};  // C(k, 0 .. k)
  for (int k = 1; k <= kExactOrders; ++k) {
    std::vector<std::uint64_t> next(row.size() + 1, 1);
    for (std::size_t i = 1; i < row.size(); ++i) next[i] = row[i - 1] + row[i];
    row = next;
    for (int i = 1; i <= k; ++i) {
      const auto binomial = static_cast<double>(row[static_cast<std::size_t>(i)]);
      expectIdentical(kSignedWeights(i, k), i % 2 == 1 ? binomial : -binomial, i, k);
      expectIdentical(kCoefficients(i, k), 1.0 + kSignedWeights(i, k), i, k);
    }
    for (int i = k + 1; i <= kMaxClasses; ++i) {
      expectIdentical(kSignedWeights(i, k), 0.0, i, k);
      expectIdentical(kCoefficients(i, k), 1.0, i, k);
    }
  }
}

TEST(JackknifeCoefficientsTest, TablesMatchTheirFormulasAtRunTime) {
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) {
      double w = 0.0;
      double a = 1.0;
      if (i <= k) {
        const double c = runningProduct(k) / (runningProduct(i) * runningProduct(k - i));
        w = i % 2 == 1 ? c : -c;
        a = 1.0 + w;
      }
      expectIdentical(kSignedWeights(i, k), w, i, k);
      expectIdentical(kCoefficients(i, k), a, i, k);
      expectIdentical(kSquaredCoefficients(i, k), a * a, i, k);
      if (k < kMaxClasses && i <= k + 1) {
        expectIdentical(kCoefficientSteps(i, k), kCoefficients(i, k + 1) - a, i, k);
      }
    }
  }
}

// The tables of coefficients given: the weights a - 1, the steps and the
// squares, each one operation on the doubles given, as the limit's are.
TEST(JackknifeCoefficientsTest, TablesFromCoefficientsGiven) {
  CoefficientTables tables;
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) {
      tables.coefficients(i, k) = i <= k ? 1.0 + 0.1 * i - 0.37 * k : 1.0;
    }
  }
  fillFromCoefficients(tables);
  for (int k = 1; k <= kMaxClasses; ++k) {
    for (int i = 1; i <= kMaxClasses; ++i) {
      const double a = tables.coefficients(i, k);
      expectIdentical(tables.weights(i, k), a - 1.0, i, k);
      expectIdentical(tables.squares(i, k), a * a, i, k);
      if (k < kMaxClasses && i <= k + 1) {
        expectIdentical(tables.steps(i, k), tables.coefficients(i, k + 1) - a, i, k);
      }
    }
  }
  // The limit's own tables are those the named constants stand for.
  EXPECT_EQ(&kSignedWeights, &kLimitTables.weights);
  EXPECT_EQ(&kCoefficients, &kLimitTables.coefficients);
  EXPECT_EQ(&kCoefficientSteps, &kLimitTables.steps);
  EXPECT_EQ(&kSquaredCoefficients, &kLimitTables.squares);
}

struct CoefficientCase {
  int i;
  int k;
  double a;
};

class KnownCoefficientTest : public testing::TestWithParam<CoefficientCase> {};

TEST_P(KnownCoefficientTest, HasItsValue) {
  const CoefficientCase& c = GetParam();
  expectIdentical(kCoefficients(c.i, c.k), c.a, c.i, c.k);
}

INSTANTIATE_TEST_SUITE_P(ExactAndRounded, KnownCoefficientTest,
                         testing::Values(CoefficientCase{1, 1, 2.0}, CoefficientCase{2, 2, 0.0},
                                         CoefficientCase{2, 5, -9.0},
                                         CoefficientCase{12, 22, -646645.0},
                                         CoefficientCase{5, 5, 2.0}, CoefficientCase{6, 5, 1.0},
                                         CoefficientCase{11, 22, 705433.0},
                                         CoefficientCase{1, 24, 24.999999999999996},
                                         CoefficientCase{15, 30, 155117520.99999997}));

}  // namespace
}  // namespace jkspecies
