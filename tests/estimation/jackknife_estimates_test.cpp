/*
 * Checks the jackknife estimates N_k = S + the signed weights times f_1 .. f_k, and the sum of the
 * frequencies stored beside them. Most tests go through estimatesOf, which also expects that no
 * failure was noted; the range test calls computeEstimates itself to read the failure. Expected
 * values are compared exactly, so a change in the order or rounding of the arithmetic can fail
 * them.
 */
#include "estimation/jackknife_estimates.h"

#include <gtest/gtest.h>

#include <cmath>

#include "estimation/estimation_fixture.h"
#include "estimation/jackknife_coefficients.h"

namespace jkspecies {
namespace {

using testing_support::observations;

constexpr const CoefficientMatrix& a = kCoefficients;

JackknifeTable estimatesOf(const Observations& data) {
  Failures failures;
  const JackknifeTable table = computeEstimates(data, kLimitTables, failures);
  EXPECT_FALSE(failures.any());
  return table;
}

TEST(ComputeEstimatesTest, OneClass) {
  const JackknifeTable table = estimatesOf(observations(12, {3}));
  EXPECT_EQ(table.N[1], 15.0);
  EXPECT_EQ(a(1, 1), 2.0);
  EXPECT_EQ(table.sumF, 3.0);
}

// N_5 = 30 + 50 - 60 + 40 - 15 + 2 = 47. S = 30 is taken as given and need not equal sumF = 25.
TEST(ComputeEstimatesTest, FiveClasses) {
  const JackknifeTable table = estimatesOf(observations(30, {10, 6, 4, 3, 2}));
  const double estimates[] = {40, 44, 46, 47, 47};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(table.N[static_cast<std::size_t>(k)], estimates[k - 1]);
  const double lastOrder[] = {6, -9, 11, -4, 2};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a(i, 5), lastOrder[i - 1]) << "class " << i;
  // Classes above the order keep coefficient 1.
  EXPECT_EQ(a(3, 2), 1.0);
  EXPECT_EQ(a(5, 1), 1.0);
  EXPECT_EQ(table.sumF, 25.0);
}

TEST(ComputeEstimatesTest, NegativeAndFractionalFrequenciesEnterUnchanged) {
  const JackknifeTable table = estimatesOf(observations(2.5, {-1.5, 0.25, 4}));
  EXPECT_EQ(table.N[1], 2.5 + -1.5);
  EXPECT_EQ(table.N[2], 2.5 + 2 * -1.5 - 0.25);
  EXPECT_EQ(table.N[3], 2.5 + 3 * -1.5 - 3 * 0.25 + 4);
  EXPECT_EQ(table.sumF, 2.75);
}

// From 23! on the running factorials are rounded, and the coefficients with
// them; the estimates carry that rounding.
TEST(ComputeEstimatesTest, CoefficientsKeepTheFactorialsRounding) {
  // Only f_1 is given, so n is raised by hand and the classes up to 24 are set to zero; N_24 is
  // then 1.5 plus the rounded weight 23.999999999999996, where exact factorials would give 25.5.
  Observations data = observations(1.5, {1});
  data.n = 24;
  for (std::size_t i = 2; i <= 24; ++i) data.f[i] = 0.0;
  const JackknifeTable table = estimatesOf(data);
  EXPECT_EQ(a(1, 24), 24.999999999999996);
  EXPECT_EQ(table.N[24], 25.499999999999996);

  EXPECT_EQ(a(15, 30), 155117520.99999997);
  int fractional = 0;
  for (int k = 1; k <= 50; ++k) {
    for (int i = 1; i <= k; ++i) {
      const double c = a(i, k);
      if (c != std::floor(c)) ++fractional;
      if (k <= 22) {
        EXPECT_EQ(c, std::floor(c)) << "a(" << i << ", " << k << ")";
      }
    }
  }
  // Of the 1275 coefficients with i <= k <= 50; a table of exact binomials would have none with a
  // fraction, so this count pins the rounding.
  EXPECT_EQ(fractional, 365);
}

TEST(ComputeEstimatesTest, EachDataSetOverwritesWhatItUses) {
  estimatesOf(observations(30, {10, 6, 4, 3, 2}));
  const JackknifeTable table = estimatesOf(observations(10, {4, 1}));
  EXPECT_EQ(table.N[1], 14.0);
  EXPECT_EQ(table.N[2], 17.0);
  EXPECT_EQ(table.sumF, 5.0);
}

TEST(ComputeEstimatesTest, AValueBeyondTheDoubleRangeIsNotedByName) {
  struct Case {
    Observations data;
    const char* sentence;
  };
  // In the first case the sum cancels to 0 and N_1 still fits, but 2 x 1e308 does not; order 3
  // overflows too, and first() must still name order 2.
  const Case cases[] = {
      {observations(1, {1e308, 0, -1e308}),
       "the estimate of order 2 exceeds the range of double precision"},
      // The sum first: it is the first value stored.
      {observations(1, {1.7e308, 1.7e308}),
       "the sum of the frequencies exceeds the range of double precision"},
  };
  for (const Case& c : cases) {
    Failures failures;
    computeEstimates(c.data, kLimitTables, failures);
    // first() is read only once a failure is known to be there.
    ASSERT_TRUE(failures.any()) << c.sentence;
    EXPECT_EQ(tagOf(failures.first().kind), "KO-02");
    char buffer[256];
    EXPECT_EQ(writeSentence(failures.first(), buffer), c.sentence);
  }
}

}  // namespace
}  // namespace jkspecies
