#include "estimation/jackknife_estimates.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console_io/fatal_diagnostic.h"
#include "estimation_fixture.h"

namespace jkspecies {
namespace {

using testing_support::makeDataSet;

TEST(ComputeEstimatesTest, OneClass) {
  const JackknifeTable table = computeEstimates(makeDataSet(12, 1, {3}));
  EXPECT_EQ(table.N[1], 15.0);
  EXPECT_EQ(table.a(1, 1), 2.0);
  EXPECT_EQ(table.sumF, 3.0);
}

TEST(ComputeEstimatesTest, FiveClasses) {
  const JackknifeTable table = computeEstimates(makeDataSet(30, 5, {10, 6, 4, 3, 2}));
  const double estimates[] = {40, 44, 46, 47, 47};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(table.N[static_cast<std::size_t>(k)], estimates[k - 1]);
  const double lastOrder[] = {6, -9, 11, -4, 2};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(table.a(i, 5), lastOrder[i - 1]) << "class " << i;
  // Classes above the order keep coefficient 1.
  EXPECT_EQ(table.a(3, 2), 1.0);
  EXPECT_EQ(table.a(5, 1), 1.0);
  EXPECT_EQ(table.sumF, 25.0);
  EXPECT_EQ(table.factorial[0], 1.0);
  EXPECT_EQ(table.factorial[5], 120.0);
}

TEST(ComputeEstimatesTest, NegativeAndFractionalFrequenciesEnterUnchanged) {
  const JackknifeTable table = computeEstimates(makeDataSet(2.5, 3, {-1.5, 0.25, 4}));
  EXPECT_EQ(table.N[1], 2.5 + -1.5);
  EXPECT_EQ(table.N[2], 2.5 + 2 * -1.5 - 0.25);
  EXPECT_EQ(table.N[3], 2.5 + 3 * -1.5 - 3 * 0.25 + 4);
  EXPECT_EQ(table.sumF, 2.75);
}

// From 23! on the running factorials are rounded, and the coefficients with
// them; the estimates carry that rounding.
TEST(ComputeEstimatesTest, CoefficientsKeepTheFactorialsRounding) {
  JackknifeTable table = computeEstimates(makeDataSet(1.5, 24, {1}));
  EXPECT_EQ(table.a(1, 24), 24.999999999999996);
  EXPECT_EQ(table.N[24], 25.499999999999996);

  table = computeEstimates(makeDataSet(0, 50, {}));
  EXPECT_EQ(table.a(15, 30), 155117520.99999997);
  int fractional = 0;
  for (int k = 1; k <= 50; ++k) {
    for (int i = 1; i <= k; ++i) {
      const double a = table.a(i, k);
      if (a != std::floor(a)) ++fractional;
      if (k <= 22) {
        EXPECT_EQ(a, std::floor(a)) << "a(" << i << ", " << k << ")";
      }
    }
  }
  EXPECT_EQ(fractional, 365);
}

TEST(ComputeEstimatesTest, EachDataSetOverwritesWhatItUses) {
  JackknifeTable table = computeEstimates(makeDataSet(30, 5, {10, 6, 4, 3, 2}));
  table = computeEstimates(makeDataSet(10, 2, {4, 1}));
  EXPECT_EQ(table.N[1], 14.0);
  EXPECT_EQ(table.N[2], 17.0);
  EXPECT_EQ(table.a(1, 2), 3.0);
  EXPECT_EQ(table.sumF, 5.0);
}

TEST(ComputeEstimatesTest, EstimateBeyondTheDoubleRangeIsFatal) {
  try {
    computeEstimates(makeDataSet(1, 3, {1e308, 0, -1e308}));
    FAIL() << "expected KO-02";
  } catch (const FatalDiagnostic& diagnostic) {
    EXPECT_EQ(diagnostic.tag(), "KO-02");
    EXPECT_EQ(diagnostic.sentence(),
              "the estimate of order 2 exceeds the range of double precision");
  }
  try {
    computeEstimates(makeDataSet(1, 2, {1.7e308, 1.7e308}));
    FAIL() << "expected KO-02";
  } catch (const FatalDiagnostic& diagnostic) {
    EXPECT_EQ(diagnostic.tag(), "KO-02");
    EXPECT_EQ(diagnostic.sentence(),
              "the sum of the frequencies exceeds the range of double precision");
  }
}

}  // namespace
}  // namespace jkspecies
