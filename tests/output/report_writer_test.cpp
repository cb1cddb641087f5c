#include "output/report_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_streams.h"
#include "estimation/estimation_fixture.h"

namespace jkspecies {
namespace {

using testing_support::Estimation;
using testing_support::makeDataSet;

const std::string kHeading = "    K  N(JK)    SE(N(JK))     T(K)      P(K)";

Title titleOf(const std::string& text) {
  Title title;
  title.fill(' ');
  text.copy(title.data(), title.size());
  return title;
}

// The columns the layouts' comments give, as the writer counts them.
static_assert(widestRecord(kTitleBlockLayout) == 1 + kTitleLength);
static_assert(widestRecord(kRowLayout) == 44);
static_assert(widestRecord(kResultLineLayout) == 43);
static_assert(widestRecord(kIntervalLineLayout) == 55);

TEST(ReportWriterTest, TitleBlock) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeTitleBlock(titleOf("EXAMPLE DATA"));
  output.flush();
  EXPECT_EQ(sink.bytes(),
            "\r\n EXAMPLE DATA" + std::string(68, ' ') + "\r\n\r\n" + kHeading + "\r\n");
}

TEST(ReportWriterTest, TitleOfEightyCharactersFillsColumnsTwoToEightyOne) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeTitleBlock(titleOf(std::string(80, 'T')));
  output.flush();
  EXPECT_EQ(sink.bytes(), "\r\n " + std::string(80, 'T') + "\r\n\r\n" + kHeading + "\r\n");
}

struct RowCase {
  std::int32_t k;
  double estimate, standardError, statistic, probability;
  std::string row;
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << '"' << c.row << '"'; }

class WriteRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(WriteRowTest, FillsTheColumns) {
  const RowCase& c = GetParam();
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeRow(c.k, c.estimate, c.standardError, c.statistic, c.probability);
  output.flush();
  EXPECT_EQ(sink.bytes(), c.row + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WriteRowTest,
    testing::Values(RowCase{1, 40, 4.47213595499958, 1.0, 0.3173105310212704,
                            "    1    40.      4.4721    1.0000    0.3173"},
                    RowCase{10, 44.5, 0, -0.4472136, 1,
                            "   10    44.      0.0000   -0.4472    1.0000"},
                    RowCase{50, 45.5, 1e7, 1e5, 0, "   50    46.**********************    0.0000"},
                    RowCase{3, -0.3, 0, 0, 0, "    3     0.      0.0000    0.0000    0.0000"},
                    RowCase{4, 1e6, 9999999.99994, -9999.99994, 99999.99994,
                            "    4*******9999999.9999-9999.999999999.9999"}));

TEST(ReportWriterTest, ResultLines) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeResults(66.97507139314862, 11.345374872365257);
  output.flush();
  EXPECT_EQ(sink.bytes(),
            " \r\n INTERPOLATED N              =      66.9751\r\n"
            " STD ERROR OF INTERPOLATED N =      11.3454\r\n");
}

std::string reportOf(const DataSet& dataSet) {
  Estimation e;
  e.estimate(dataSet);
  return e.written();
}

TEST(ReportWriterTest, WholeReportOfTheFirstExample) {
  const std::string expected = "\r\n EXAMPLE DATA" + std::string(68, ' ') + "\r\n\r\n" + kHeading +
                               "\r\n"
                               "    1    40.      4.4721    1.0000    0.3173\r\n"
                               "    2    44.      7.7460    0.3196    0.7493\r\n"
                               "    3    46.     12.8062    0.0969    0.9228\r\n"
                               "    4    47.     21.4476    0.0000    1.0000\r\n"
                               "    5    47.     36.6606    0.0000    1.0000\r\n"
                               " \r\n"
                               " INTERPOLATED N              =      40.0000\r\n"
                               " STD ERROR OF INTERPOLATED N =       4.4721\r\n";
  EXPECT_EQ(reportOf(makeDataSet(30, 5, {10, 6, 4, 3, 2}, "EXAMPLE DATA")), expected);
}

TEST(ReportWriterTest, NoClassesGiveTitleBlockAndResultsOnly) {
  const std::string expected = "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading +
                               "\r\n \r\n"
                               " INTERPOLATED N              =       0.0000\r\n"
                               " STD ERROR OF INTERPOLATED N =       0.0000\r\n";
  EXPECT_EQ(reportOf(makeDataSet(30, 0.5, {})), expected);
}

TEST(ReportWriterTest, EqualEstimatesReportNoStep) {
  const std::string row = "    10.      0.0000    0.0000    1.0000\r\n";
  const std::string expected = "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading + "\r\n" +
                               "    1" + row + "    2" + row + "    3" + row +
                               " \r\n"
                               " INTERPOLATED N              =      10.0000\r\n"
                               " STD ERROR OF INTERPOLATED N =       0.0000\r\n";
  EXPECT_EQ(reportOf(makeDataSet(10, 3, {0, 0, 0})), expected);
}

TEST(ReportWriterTest, ResultLinesWithTheConfidenceLimits) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  FinalEstimate result;
  result.m = 3;
  result.estimate = 66.97507139314862;
  result.standardError = 11.345374872365257;
  result.interval =
      ConfidenceInterval{50.67422461887243, 96.78179251347362, IntervalMethod::kLogNormal};
  result.level = 0.95;
  report.writeResults(result);
  result.interval.reset();
  report.writeResults(result);
  output.flush();
  const std::string lines =
      " \r\n INTERPOLATED N              =      66.9751\r\n"
      " STD ERROR OF INTERPOLATED N =      11.3454\r\n";
  EXPECT_EQ(sink.bytes(),
            lines + " 95% CONFIDENCE LIMITS       =      50.6742     96.7818\r\n" + lines);
}

struct LabelCase {
  double level;
  std::string label;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.level; }

class IntervalLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(IntervalLabelTest, StandsInTheThirtyColumnsOfTheOtherLabels) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(intervalLabel(c.level), c.label);
  EXPECT_EQ(intervalLabel(c.level).size(), kInterpolatedLabel.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, IntervalLabelTest,
                         testing::Values(LabelCase{0.95, "95% CONFIDENCE LIMITS       = "},
                                         LabelCase{0.9, "90% CONFIDENCE LIMITS       = "},
                                         LabelCase{0.5, "50% CONFIDENCE LIMITS       = "},
                                         LabelCase{0.999, "99.9% CONFIDENCE LIMITS     = "},
                                         LabelCase{0.123456789, "12.3457% CONFIDENCE LIMITS  = "},
                                         LabelCase{1.23456789e-8,
                                                   "1.23e-06% CONFIDENCE LIMITS = "}));

}  // namespace
}  // namespace jkspecies
