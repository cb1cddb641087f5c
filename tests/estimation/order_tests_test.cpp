#include "estimation/order_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "estimation/upper_normal_tail.h"
#include "estimation_fixture.h"
#include "support/dialogue_text.h"

namespace jkspecies {
namespace {

using testing_support::Estimation;
using testing_support::kHeading;
using testing_support::makeDataSet;

void expectClose(double actual, double expected) {
  EXPECT_LE(std::fabs(actual - expected), 1e-14 * std::fabs(expected))
      << actual << " versus " << expected;
}

struct TestsRun {
  OrderTests tests;
  std::string report;
  std::string tag;       // of the diagnostic, if one ended the run
  std::string sentence;  // and its sentence
};

TestsRun runOn(const DataSet& dataSet) {
  Estimation e;
  TestsRun run;
  try {
    e.table = computeEstimates(dataSet);
    e.tests = runTests(dataSet, e.table, e.report);
  } catch (const FatalDiagnostic& diagnostic) {
    run.tag = diagnostic.tag();
    run.sentence = diagnostic.sentence();
  }
  run.tests = e.tests;
  run.report = e.written();
  return run;
}

TEST(RunTestsTest, FirstExample) {
  const TestsRun run = runOn(makeDataSet(30, 5, {10, 6, 4, 3, 2}));
  const OrderTests& t = run.tests;
  EXPECT_EQ(t.T[1], 1.0);
  EXPECT_EQ(t.T[2], 0.31955074097291347);
  EXPECT_EQ(t.T[3], 0.09689247393549993);
  EXPECT_EQ(t.T[4], 0.0);
  EXPECT_EQ(t.T[5], 0.0);
  const double variance[] = {20, 60, 164, 460, 1344};
  for (std::size_t k = 1; k <= 5; ++k) EXPECT_EQ(t.V[k], variance[k - 1]);
  // The rows as printed: SE(N(JK)) is the square root of each variance.
  EXPECT_EQ(run.report, "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading +
                            "    1    40.      4.4721    1.0000    0.3173\r\n"
                            "    2    44.      7.7460    0.3196    0.7493\r\n"
                            "    3    46.     12.8062    0.0969    0.9228\r\n"
                            "    4    47.     21.4476    0.0000    1.0000\r\n"
                            "    5    47.     36.6606    0.0000    1.0000\r\n");
  const double p[] = {0.3173105310212704, 0.7493090883014292, 0.9228117160067644, 1.000000057537008,
                      1.000000057537008};
  for (std::size_t k = 1; k <= 5; ++k) expectClose(t.P[k], p[k - 1]);
  EXPECT_EQ(t.m, 1);
}

TEST(RunTestsTest, SecondExample) {
  const TestsRun run = runOn(makeDataSet(31, 5, {20, 5, 3, 2, 1}));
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

TEST(RunTestsTest, EveryTestSignificantChoosesTheLastOrder) {
  const TestsRun run = runOn(makeDataSet(46, 5, {40, 5, 1, 0, 0}));
  EXPECT_GT(run.tests.T[1], 5.0);
  EXPECT_EQ(run.tests.P[1], 0.0);
  expectClose(run.tests.P[4], 0.030515639702748894);
  EXPECT_EQ(run.tests.m, 5);
}

TEST(RunTestsTest, OneClassHasNoStatistic) {
  const TestsRun run = runOn(makeDataSet(10, 1, {4}));
  EXPECT_EQ(run.tests.T[1], 0.0);
  expectClose(run.tests.P[1], 1.000000057537008);
  EXPECT_EQ(run.tests.m, 1);
}

TEST(RunTestsTest, EqualEstimatesShowNoStep) {
  // 0 / 0 in the statistics: two equal successive estimates.
  for (const double S : {10.0, 0.0}) {
    const TestsRun run = runOn(makeDataSet(S, 3, {0, 0, 0}));
    EXPECT_EQ(run.tag, "") << "S = " << S;
    for (std::size_t k = 1; k <= 3; ++k) {
      EXPECT_EQ(run.tests.T[k], 0.0);
      EXPECT_EQ(run.tests.V[k], 0.0);
      EXPECT_FALSE(std::isnan(run.tests.P[k]));
    }
    EXPECT_EQ(run.tests.m, 1);
  }
}

TEST(RunTestsTest, FirstOrderAboveTheLevelStaysChosen) {
  Estimation e;
  const DataSet first = makeDataSet(31, 5, {20, 5, 3, 2, 1});
  e.table = computeEstimates(first);
  e.tests = runTests(first, e.table, e.report);
  ASSERT_LT(e.tests.P[3], e.tests.P[4]);
  EXPECT_EQ(e.tests.m, 3);
  // A smaller data set after it: its last statistic is 0 again and m starts over.
  const DataSet second = makeDataSet(30, 2, {10, 6});
  e.table = computeEstimates(second);
  e.tests = runTests(second, e.table, e.report);
  EXPECT_EQ(e.tests.T[2], 0.0);
  EXPECT_EQ(e.tests.m, 1);
}

TEST(RunTestsTest, EachProbabilityIsTheTailOfItsStatistic) {
  // Orders go two at a time and one alone: odd and even n, statistics at 0,
  // inside the cut-off and beyond it.
  const std::vector<DataSet> cases = {
      makeDataSet(30, 5, {10, 6, 4, 3, 2}),
      makeDataSet(31, 5, {20, 5, 3, 2, 1}),
      makeDataSet(46, 5, {40, 5, 1, 0, 0}),
      makeDataSet(10, 3, {0, 0, 0}),
      makeDataSet(12, 2, {5, 2}),
      makeDataSet(80, 6, {30, 12, 7, 3, 1, 1}),
      makeDataSet(200, 7, {90, 40, 20, 9, 4, 2, 1}),
      makeDataSet(9, 1, {3}),
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const TestsRun run = runOn(cases[c]);
    ASSERT_EQ(run.tag, "") << "case " << c;
    const int n = classCount(cases[c].t);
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
  DataSet dataSet;
  std::string tag;
  std::string sentence;
  int rowsWritten;  // -1: not even the title block
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class RunTestsFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RunTestsFailureTest, EndsTheRunAtItsMoment) {
  const FailureCase& c = GetParam();
  const TestsRun run = runOn(c.dataSet);
  EXPECT_EQ(run.tag, c.tag);
  EXPECT_EQ(run.sentence, c.sentence);
  if (c.rowsWritten < 0) {
    EXPECT_EQ(run.report, "");
  } else {
    const std::string titleBlock = "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading;
    ASSERT_TRUE(run.report.starts_with(titleBlock)) << run.report;
    EXPECT_EQ(run.report.size(), titleBlock.size() + 46U * static_cast<unsigned>(c.rowsWritten));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RunTestsFailureTest,
    testing::Values(
        FailureCase{"SpeciesCountOne", makeDataSet(1, 2, {1, 0}), "KO-01", kStepDivision, -1},
        FailureCase{"SpeciesCountZeroWithAStep", makeDataSet(0, 2, {1, 0}), "KO-01", kStepDivision,
                    -1},
        FailureCase{"ZeroStepVariance", makeDataSet(7, 3, {7, 0, 0}), "KO-01", kStatisticDivision,
                    -1},
        FailureCase{"ZeroStepVarianceTwoClasses", makeDataSet(5, 2, {5, 0}), "KO-01",
                    kStatisticDivision, -1},
        FailureCase{"NegativeStepVariance", makeDataSet(5, 2, {10, 0}), "LI-03",
                    "square root of a negative number (-12.5) in the variance of the step between "
                    "orders 1 and 2",
                    -1},
        FailureCase{"NegativeVarianceOfAnOrder", makeDataSet(1000, 3, {0, 1, -3.5}), "LI-03",
                    "square root of a negative number (-1) in the variance of the estimate of "
                    "order 3",
                    2},
        FailureCase{"StepBeyondRange", makeDataSet(1e300, 2, {0, 1e300}), "KO-02",
                    "the variance of the step between orders 1 and 2 exceeds the range of double "
                    "precision",
                    -1},
        // The first step passes its checks, the second does not.
        FailureCase{"SecondStepBeyondRange", makeDataSet(1e300, 3, {1e300, 1e300, 0}), "KO-02",
                    "the variance of the step between orders 2 and 3 exceeds the range of double "
                    "precision",
                    -1}));

}  // namespace
}  // namespace jkspecies
