#include "estimation/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console_io/fatal_diagnostic.h"
#include "estimation_fixture.h"

namespace jkspecies {
namespace {

using testing_support::Estimation;
using testing_support::makeDataSet;

void expectClose(double actual, double expected) {
  EXPECT_LE(std::fabs(actual - expected), 1e-14 * std::fabs(expected))
      << actual << " versus " << expected;
}

TEST(InterpolateTest, FirstOrderChosenGivesItsEstimate) {
  Estimation e;
  e.estimate(makeDataSet(30, 5, {10, 6, 4, 3, 2}));
  EXPECT_EQ(e.interpolation.nI, 40.0);
  EXPECT_EQ(e.interpolation.seI, 4.47213595499958);
}

TEST(InterpolateTest, BetweenOrdersTwoAndThree) {
  Estimation e;
  e.estimate(makeDataSet(31, 5, {20, 5, 3, 2, 1}));
  const Interpolation& r = e.interpolation;
  expectClose(r.theta, 0.07500549178066256);
  const double aI[] = {3.0750054917806624, -0.1500109835613251, 1.0750054917806626, 1, 1};
  for (std::size_t i = 1; i <= 5; ++i) expectClose(r.aI[i], aI[i - 1]);
  expectClose(r.seI * r.seI, 128.71753099449697);
  expectClose(r.nI, 66.97507139314862);
  expectClose(r.seI, 11.345374872365257);
}

TEST(InterpolateTest, LastOrderChosen) {
  Estimation e;
  e.estimate(makeDataSet(46, 5, {40, 5, 1, 0, 0}));
  expectClose(e.interpolation.theta, 0.02009765261192693);
  expectClose(e.interpolation.nI, 180.5225389679101);
  expectClose(e.interpolation.seI, 31.349719657373036);
}

TEST(InterpolateTest, TwoClasses) {
  Estimation e;
  e.estimate(makeDataSet(35, 2, {30, 5}));
  EXPECT_EQ(e.tests.m, 2);
  expectClose(e.interpolation.theta, 0.049999997868207774);
  expectClose(e.interpolation.nI, 66.2499999467052);
  expectClose(e.interpolation.seI, 8.021066002180532);
}

TEST(InterpolateTest, ProbabilityAtTheLevelGivesTheLowerOrder) {
  Estimation e;
  const DataSet dataSet = makeDataSet(31, 5, {20, 5, 3, 2, 1});
  e.table = computeEstimates(dataSet);
  e.tests.P[1] = kAlpha;
  e.tests.P[2] = 0.5;
  e.tests.m = 2;
  e.interpolation = interpolate(dataSet, e.table, e.tests, e.report);
  EXPECT_EQ(e.interpolation.theta, 0.0);
  EXPECT_EQ(e.interpolation.nI, 51.0);  // N_1 = S + f_1
}

TEST(InterpolateTest, NoClassesGiveZeroes) {
  Estimation e;
  e.estimate(makeDataSet(30, 5, {10, 6, 4, 3, 2}));
  e.estimate(makeDataSet(30, 0, {}));
  EXPECT_EQ(e.interpolation.nI, 0.0);
  EXPECT_EQ(e.interpolation.seI, 0.0);
}

TEST(InterpolateTest, NegativeVarianceIsFatalBeforeTheResultLines) {
  Estimation e;
  try {
    e.estimate(makeDataSet(51, 2, {1, 50}));
    FAIL() << "expected LI-03";
  } catch (const FatalDiagnostic& diagnostic) {
    EXPECT_EQ(diagnostic.tag(), "LI-03");
    EXPECT_TRUE(diagnostic.sentence().starts_with("square root of a negative number (-0.2224999"))
        << diagnostic.sentence();
    EXPECT_TRUE(
        diagnostic.sentence().ends_with(" in the standard error of the interpolated estimate"));
  }
  EXPECT_EQ(e.tests.m, 2);
  const std::string report = e.written();
  EXPECT_TRUE(report.ends_with("    2     3.      2.4495    0.0000    1.0000\r\n")) << report;
}

}  // namespace
}  // namespace jkspecies
