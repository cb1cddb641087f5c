/*
 * Checks the estimate interpolated between two neighbouring orders: theta, the share of the way
 * from the lower to the upper, nI and its standard error seI. runSteps takes a data set through
 * the steps, and the tests read the results from the Steps it returns. One test changes the
 * probabilities afterwards and calls interpolate itself.
 */
#include "estimation/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "estimation/estimation_fixture.h"
#include "support/close_values.h"

namespace jkspecies {
namespace {

using testing_support::observations;
using testing_support::runSteps;
using testing_support::Steps;

using testing_support::expectClose;

TEST(InterpolateTest, FirstOrderChosenGivesItsEstimate) {
  const Steps e = runSteps(observations(30, {10, 6, 4, 3, 2}));
  EXPECT_EQ(e.interpolation.nI, 40.0);
  EXPECT_EQ(e.interpolation.seI, 4.47213595499958);
  EXPECT_EQ(e.interpolation.theta, 0.0);
}

// N_2 = 31 + 40 - 5 = 66 and N_3 = 31 + 60 - 15 + 3 = 79, so nI = 66 + 0.075005 x 13 = 66.975.
TEST(InterpolateTest, BetweenOrdersTwoAndThree) {
  const Steps e = runSteps(observations(31, {20, 5, 3, 2, 1}));
  const Interpolation& r = e.interpolation;
  expectClose(r.theta, 0.07500549178066256);
  expectClose(r.seI * r.seI, 128.71753099449697);
  expectClose(r.nI, 66.97507139314862);
  expectClose(r.seI, 11.345374872365257);
}

TEST(InterpolateTest, LastOrderChosen) {
  const Steps e = runSteps(observations(46, {40, 5, 1, 0, 0}));
  expectClose(e.interpolation.theta, 0.02009765261192693);
  expectClose(e.interpolation.nI, 180.5225389679101);
  expectClose(e.interpolation.seI, 31.349719657373036);
}

TEST(InterpolateTest, TwoClasses) {
  const Steps e = runSteps(observations(35, {30, 5}));
  EXPECT_EQ(e.tests.m, 2);
  expectClose(e.interpolation.theta, 0.049999997868207774);
  expectClose(e.interpolation.nI, 66.2499999467052);
  expectClose(e.interpolation.seI, 8.021066002180532);
}

TEST(InterpolateTest, ProbabilityAtTheLevelGivesTheLowerOrder) {
  const Observations data = observations(31, {20, 5, 3, 2, 1});
  Steps e = runSteps(data);
  // Changed after runSteps, so e.interpolation no longer matches and interpolate has to run again.
  e.tests.P[1] = kDefaultAlpha;
  e.tests.P[2] = 0.5;
  e.tests.m = 2;
  const Interpolation r =
      interpolate(data, kLimitTables, e.table, e.tests, kDefaultAlpha, e.failures);
  EXPECT_EQ(r.theta, 0.0);
  EXPECT_EQ(r.nI, 51.0);  // N_1 = S + f_1
}

TEST(InterpolateTest, NoClassesGiveZeroes) {
  // Its result is dropped: values left over from this data set would show in the next.
  runSteps(observations(30, {10, 6, 4, 3, 2}));
  const Steps e = runSteps(observations(30, {}));
  EXPECT_EQ(e.tag(), "");
  EXPECT_EQ(e.interpolation.nI, 0.0);
  EXPECT_EQ(e.interpolation.seI, 0.0);
}

// With theta near 0.05 the coefficients are 2.05 and 0.95, and 4.2025 + 50 x 0.9025 less nI =
// 49.55 gives -0.2225.
TEST(InterpolateTest, ANegativeVarianceIsNotedAfterEveryRow) {
  const Steps e = runSteps(observations(51, {1, 50}));
  EXPECT_EQ(e.tag(), "LI-03");
  EXPECT_TRUE(e.sentence().starts_with("square root of a negative number (-0.2224999"))
      << e.sentence();
  EXPECT_TRUE(e.sentence().ends_with(" in the standard error of the interpolated estimate"));
  EXPECT_EQ(e.tests.m, 2);
  EXPECT_EQ(e.rowCount, 2);
}

}  // namespace
}  // namespace jkspecies
