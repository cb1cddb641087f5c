/*
 * Runs small data sets through the estimates, the tests between successive orders, the variances
 * and the interpolation, and pins the statistic T, its two-sided probability P and the chosen
 * order m. The value tests get the results of the steps together from runSteps. The failure tests
 * call the steps one by one, because each reads what the one before produced and the failure has
 * to be tied to its step. T, V, P and N are indexed from 1 by order, rows and the expected arrays
 * from 0.
 */
#include "estimation/order_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "estimation/estimation_fixture.h"
#include "estimation/upper_normal_tail.h"
#include "support/close_values.h"

namespace jkspecies {
namespace {

using testing_support::observations;
using testing_support::runSteps;
using testing_support::Steps;

using testing_support::expectClose;

// T_1 can be followed by hand: N_2 - N_1 = 44 - 40 = 4, the variance of that step is (10 + 6 - 4 *
// 4 / 30) * 30 / 29 = 16, and 4 / 4 = 1. T_4 is 0 because N_4 and N_5 are both 47, and T_5 because
// no order follows the last.
TEST(RunTestsTest, FirstExample) {
  const Steps run = runSteps(observations(30, {10, 6, 4, 3, 2}));
  const OrderTests& t = run.tests;
  EXPECT_EQ(t.T[1], 1.0);
  EXPECT_EQ(t.T[2], 0.31955074097291347);
  EXPECT_EQ(t.T[3], 0.09689247393549993);
  EXPECT_EQ(t.T[4], 0.0);
  EXPECT_EQ(t.T[5], 0.0);
  const double variance[] = {20, 60, 164, 460, 1344};
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(t.V[k], variance[k - 1]);
  // The tail is an approximation slightly above one half at 0, so P passes 1 a little when T is 0.
  // Code that reads P must not rely on 1 as its upper bound.
  const double p[] = {0.3173105310212704, 0.7493090883014292, 0.9228117160067644, 1.000000057537008,
                      1.000000057537008};
  for (std::size_t k = 1; k <= 5; ++k) expectClose(t.P[k], p[k - 1]);
  EXPECT_EQ(t.m, 1);
  // The rows: k, N_k, the square root of each variance, T_k and P_k.
  ASSERT_EQ(run.rowCount, 5);
  const double estimates[] = {40, 44, 46, 47, 47};
  const double standardErrors[] = {4.47213595499958, 7.745966692414834, 12.806248474865697,
                                   21.447610589527216, 36.66060555964672};
  for (std::size_t k = 1; k <= 5; ++k) {
    const OrderRow& row = run.rows[k - 1];
    EXPECT_EQ(row.order, static_cast<int>(k));
    EXPECT_EQ(row.estimate, estimates[k - 1]);
    EXPECT_EQ(row.standardError, standardErrors[k - 1]);
    EXPECT_EQ(row.statistic, t.T[k]);
    EXPECT_EQ(row.p, t.P[k]);
  }
}

TEST(RunTestsTest, SecondExample) {
  const Steps run = runSteps(observations(31, {20, 5, 3, 2, 1}));
  const OrderTests& t = run.tests;
  const double statistic[] = {3.5032452487268526, 2.08702422197079, 1.2488261636447284,
                              0.7027642214999339, 0};
  const double p[] = {0.00045971418969142143, 0.03688581682177472, 0.21172879980804651,
                      0.48220256999646827, 1.000000057537008};
  for (std::size_t k = 1; k <= 5; ++k) {
    EXPECT_EQ(t.T[k], statistic[k - 1]);
    expectClose(t.P[k], p[k - 1]);
  }
  EXPECT_EQ(t.m, 3);
}

// T_1 is 35 / 4.33, about 8.1, far enough out for P to be exactly 0. P_4 is still under the level,
// so the choice falls through to the last order.
TEST(RunTestsTest, EveryTestSignificantChoosesTheLastOrder) {
  const Steps run = runSteps(observations(46, {40, 5, 1, 0, 0}));
  EXPECT_GT(run.tests.T[1], 5.0);
  EXPECT_EQ(run.tests.P[1], 0.0);
  expectClose(run.tests.P[4], 0.030515639702748894);
  EXPECT_EQ(run.tests.m, 5);
}

// The cut-off is the tail's last point, not its first zero: |T| = 5 exactly
// still takes the polynomial, through the path every data set takes.
TEST(RunTestsTest, AStatisticOfExactlyFiveStillHasItsTail) {
  // With S = 2 the step variance is (9 + 4 - 25 / 2) * 2 / 1 = 0.5 * 2 = 1, so T is the difference
  // itself, 5 without rounding. Swapping the counts flips only the sign, and P stays the same
  // because it is taken from |T|.
  const Steps run = runSteps(observations(2, {9, 4}));
  ASSERT_EQ(run.tests.T[1], 5.0);
  expectClose(run.tests.P[1], 5.742100004288797e-07);
  const Steps negative = runSteps(observations(2, {4, 9}));
  ASSERT_EQ(negative.tests.T[1], -5.0);
  expectClose(negative.tests.P[1], 5.742100004288797e-07);
}

TEST(RunTestsTest, OneClassHasNoStatistic) {
  const Steps run = runSteps(observations(10, {4}));
  EXPECT_EQ(run.tests.T[1], 0.0);
  expectClose(run.tests.P[1], 1.000000057537008);
  EXPECT_EQ(run.tests.m, 1);
}

// With every frequency 0 each order estimates S, so a step has difference 0 and variance 0. That
// quotient counts as T = 0 and not as a division failure; a nonzero difference over a zero
// variance does fail, as the failure cases show.
TEST(RunTestsTest, EqualEstimatesShowNoStep) {
  // 0 / 0 in the statistics: two equal successive estimates.
  for (const double S : {10.0, 0.0}) {
    const Steps run = runSteps(observations(S, {0, 0, 0}));
    EXPECT_EQ(run.tag(), "") << "S = " << S;
    for (std::size_t k = 1; k <= 3; ++k) {
      EXPECT_EQ(run.tests.T[k], 0.0);
      EXPECT_EQ(run.tests.V[k], 0.0);
      EXPECT_FALSE(std::isnan(run.tests.P[k]));
    }
    EXPECT_EQ(run.tests.m, 1);
  }
}

// An order is chosen where its P exceeds alpha, strictly: alpha set to P_2
// itself, as computed, passes order 2 by, and the interpolation between
// orders 2 and 3 lands on N_2 (theta 0).
TEST(RunTestsTest, APEqualToAlphaDoesNotChooseItsOrder) {
  const Steps first = runSteps(observations(31, {20, 5, 3, 2, 1}));
  // The level is taken from a run on the same data because a decimal literal could differ from the
  // computed P_2 in its last bit and fall on either side of the comparison.
  const double alpha = first.tests.P[2];
  const Steps exact = runSteps(observations(31, {20, 5, 3, 2, 1}), alpha);
  EXPECT_EQ(exact.tests.m, 3);
  EXPECT_EQ(exact.interpolation.theta, 0.0);
  EXPECT_EQ(exact.interpolation.nI, exact.table.N[2]);
  // A hair below P_2 chooses order 2.
  const Steps below = runSteps(observations(31, {20, 5, 3, 2, 1}), std::nextafter(alpha, 0.0));
  EXPECT_EQ(below.tests.m, 2);
}

TEST(RunTestsTest, FirstOrderAboveTheLevelStaysChosen) {
  const Steps first = runSteps(observations(31, {20, 5, 3, 2, 1}));
  // P_3 is 0.2117 and P_4 is 0.4822, both above the level, so a loop that kept overwriting m would
  // end past order 3.
  ASSERT_LT(first.tests.P[3], first.tests.P[4]);
  EXPECT_EQ(first.tests.m, 3);
  // A smaller data set after it: its last statistic is 0 again and m starts over.
  const Steps second = runSteps(observations(30, {10, 6}));
  EXPECT_EQ(second.tests.T[2], 0.0);
  EXPECT_EQ(second.tests.m, 1);
}

TEST(RunTestsTest, EachProbabilityIsTheTailOfItsStatistic) {
  // Orders go two at a time and one alone: odd and even n, statistics at 0,
  // inside the cut-off and beyond it.
  const std::vector<Observations> cases = {
      observations(30, {10, 6, 4, 3, 2}),
      observations(31, {20, 5, 3, 2, 1}),
      observations(46, {40, 5, 1, 0, 0}),
      observations(10, {0, 0, 0}),
      observations(12, {5, 2}),
      observations(80, {30, 12, 7, 3, 1, 1}),
      observations(200, {90, 40, 20, 9, 4, 2, 1}),
      observations(9, {3}),
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const Steps run = runSteps(cases[c]);
    ASSERT_EQ(run.tag(), "") << "case " << c;
    const int n = cases[c].n;
    for (int k = 1; k <= n; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      EXPECT_EQ(run.tests.P[i], upperNormalTail(std::fabs(run.tests.T[i])) * 2.0)
          << "case " << c << ", order " << k << ", T = " << run.tests.T[i];
    }
  }
}

const char* const kStepDivision =
    "division by zero in the variance of the step between orders 1 and 2";
const char* const kStatisticDivision =
    "division by zero in the statistic T of the test between orders 1 and 2";

struct FailureCase {
  std::string name;
  Observations data;
  std::string tag;
  std::string sentence;
  int rows;  // computed before the failure; -1: the tests between orders failed
};

// Found by the test framework through argument-dependent lookup, so a failing case is printed by
// its name and not as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class RunTestsFailureTest : public testing::TestWithParam<FailureCase> {};

// A case with negative rows must have failed by the end of testOrders. The others must leave
// testOrders with no failure recorded and then fail in computeVariances, which returns how many
// rows it finished.
TEST_P(RunTestsFailureTest, StopsAtItsStepWithTheRowsBefore) {
  const FailureCase& c = GetParam();
  Steps run;
  run.table = computeEstimates(c.data, kLimitTables, run.failures);
  run.tests = testOrders(c.data, kLimitTables, run.table, kDefaultAlpha, run.failures);
  if (c.rows < 0) {
    EXPECT_EQ(run.tag(), c.tag);
    EXPECT_EQ(run.sentence(), c.sentence);
    return;
  }
  ASSERT_EQ(run.tag(), "");
  // For S = 1000 and {0, 1, -3.5} orders 1 and 2 have variance 0, and order 3 has 4 - 14 + 1002.5
  // - 993.5 = -1, so two rows are finished.
  EXPECT_EQ(computeVariances(c.data, kLimitTables, run.table, run.tests, run.rows, run.failures),
            c.rows);
  EXPECT_EQ(run.tag(), c.tag);
  EXPECT_EQ(run.sentence(), c.sentence);
}

// The step variance is (sum of b^2 f - D^2 / S) * S / (S - 1), with D the difference of the two
// estimates and b the weight of a class in it. S = 1 or 0 makes a divisor 0, {7, 0, 0} with S = 7
// gives 7 - 49 / 7 = 0, and {10, 0} with S = 5 gives (10 - 20) * 5 / 4 = -12.5. At 1e300 the
// square of D overflows.
INSTANTIATE_TEST_SUITE_P(
    Failures, RunTestsFailureTest,
    testing::Values(
        FailureCase{"SpeciesCountOne", observations(1, {1, 0}), "KO-01", kStepDivision, -1},
        FailureCase{"SpeciesCountZeroWithAStep", observations(0, {1, 0}), "KO-01", kStepDivision,
                    -1},
        FailureCase{"ZeroStepVariance", observations(7, {7, 0, 0}), "KO-01", kStatisticDivision,
                    -1},
        FailureCase{"ZeroStepVarianceTwoClasses", observations(5, {5, 0}), "KO-01",
                    kStatisticDivision, -1},
        FailureCase{"NegativeStepVariance", observations(5, {10, 0}), "LI-03",
                    "square root of a negative number (-12.5) in the variance of the step between "
                    "orders 1 and 2",
                    -1},
        FailureCase{"NegativeVarianceOfAnOrder", observations(1000, {0, 1, -3.5}), "LI-03",
                    "square root of a negative number (-1) in the variance of the estimate of "
                    "order 3",
                    2},
        FailureCase{"StepBeyondRange", observations(1e300, {0, 1e300}), "KO-02",
                    "the variance of the step between orders 1 and 2 exceeds the range of double "
                    "precision",
                    -1},
        // The first step passes its checks, the second does not.
        FailureCase{"SecondStepBeyondRange", observations(1e300, {1e300, 1e300, 0}), "KO-02",
                    "the variance of the step between orders 2 and 3 exceeds the range of double "
                    "precision",
                    -1}));

}  // namespace
}  // namespace jkspecies
