/*
 * Checks the printed report byte by byte: title block, rows, result lines and confidence limits,
 * first piece by piece and then as whole reports. The text goes from ReportWriter through a
 * RecordWriter into a MemorySink, so a test flushes the RecordWriter before it reads the sink.
 * Whole reports start from jkspecies::estimate, whose failures are expected to come out later, as
 * a FatalDiagnostic thrown by ReportWriter::write when the report reaches the failed step. The
 * failure cases therefore check how much text stands before the exception as well as its tag.
 */
#include "output/report_writer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "jkspecies/jkspecies.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// 44 columns, as wide as a row: T(K) and P(K) end in columns 34 and 44, where the numbers under
// them end.
const std::string kHeading = "    K  N(JK)    SE(N(JK))     T(K)      P(K)";

// The 80 columns of a title field.
std::string titleOf(const std::string& text) {
  // Pads a short title with blanks, and would cut one longer than the field without notice.
  std::string title = text;
  title.resize(kTitleLength, ' ');
  return title;
}

// The columns the layouts' comments give, as the writer counts them.
static_assert(widestRecord(kTitleBlockLayout) == 1 + kTitleLength);
// 5 columns for K, 7 for the estimate, 12 for its standard error and 10 each for T and P.
static_assert(widestRecord(kRowLayout) == 44);
// A leading blank, the 30 columns of a label and 12 of a number.
static_assert(widestRecord(kResultLineLayout) == 43);
// The result line's 43 columns and 12 more for the upper limit.
static_assert(widestRecord(kIntervalLineLayout) == 55);

// The block is an empty record, the title after one blank, another empty record and the heading.
// The 12 characters of the title leave 68 blanks, which are written out and not trimmed.
TEST(ReportWriterTest, TitleBlock) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeTitleBlock(titleOf("EXAMPLE DATA"));
  output.flush();
  EXPECT_EQ(sink.bytes(),
            "\r\n EXAMPLE DATA" + std::string(68, ' ') + "\r\n\r\n" + kHeading + "\r\n");
}

// A full title leaves no padding, so a field one column short or a lost leading blank would show
// here.
TEST(ReportWriterTest, TitleOfEightyCharactersFillsColumnsTwoToEightyOne) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeTitleBlock(titleOf(std::string(80, 'T')));
  output.flush();
  EXPECT_EQ(sink.bytes(), "\r\n " + std::string(80, 'T') + "\r\n\r\n" + kHeading + "\r\n");
}

// The numbers of one row in the order writeRow takes them, and the 44 columns they must give,
// without the line end.
struct RowCase {
  std::int32_t k;
  double estimate, standardError, statistic, probability;
  std::string row;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so a
// failing case is named by its expected row.
void PrintTo(const RowCase& c, std::ostream* out) { *out << '"' << c.row << '"'; }

class WriteRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(WriteRowTest, FillsTheColumns) {
  const RowCase& c = GetParam();
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  report.writeRow({c.k, c.estimate, c.standardError, c.statistic, c.probability});
  output.flush();
  EXPECT_EQ(sink.bytes(), c.row + "\r\n");
}

// The edges of the number formats. The estimates 44.5 and 45.5 print as 44. and 46., a tie going
// to the even digit, and -0.3 prints as 0. without a sign. A number too wide for its field fills
// it with asterisks: 1e7 needs 13 columns of 12 and 1e5 needs 11 of 10, which makes the run of 22,
// and 1e6 with its point needs 8 of 7. The last row holds the widest values that still fit, so its
// fields touch.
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

// The record before the results holds one blank, unlike the empty records of the title block.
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

// What the report holds for a data set, and the diagnostic it ends with, if any.
struct Report {
  std::string text;
  std::string diagnostic;  // "*ERR* TAG sentence"
};

// Estimates and writes one data set as number 1, with t equal to the number of frequencies. Giving
// a level both asks the estimate for an interval and makes the writer show it; without one,
// neither happens.
Report reportOf(double S, std::initializer_list<double> frequencies, const std::string& title = "",
                std::optional<double> level = std::nullopt) {
  const std::vector<double> f(frequencies);
  Settings settings;
  settings.interval = level.has_value();
  if (level) settings.level = *level;
  const Estimate estimate = jkspecies::estimate(S, f, settings);
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output, level);
  Report result;
  const std::string padded = titleOf(title);
  try {
    report.write({1,
                  trimmedTitle(padded),
                  S,
                  static_cast<double>(f.size()),
                  f,
                  estimate,
                  settings.alpha,
                  settings.level,
                  std::nullopt,
                  CoefficientForm::kLimit,
                  {},
                  {},
                  {}},
                 padded);
  } catch (const FatalDiagnostic& diagnostic) {
    result.diagnostic = diagnostic.line();
  }
  // Flushed after the catch, so that the text written before a failure is kept too.
  output.flush();
  result.text = sink.bytes();
  return result;
}

// The rows can be checked by hand: order 1 gives 30 + 10 = 40 and order 2 gives 30 + 2*10 - 6 =
// 44. The result lines repeat the first row's estimate and standard error, so order 1 is the one
// chosen here.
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
  const Report report = reportOf(30, {10, 6, 4, 3, 2}, "EXAMPLE DATA");
  EXPECT_EQ(report.text, expected);
  EXPECT_EQ(report.diagnostic, "");
}

// Without frequencies there is no order to choose, and the results are 0 although S is 30.
TEST(ReportWriterTest, NoClassesGiveTitleBlockAndResultsOnly) {
  const std::string expected = "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading +
                               "\r\n \r\n"
                               " INTERPOLATED N              =       0.0000\r\n"
                               " STD ERROR OF INTERPOLATED N =       0.0000\r\n";
  EXPECT_EQ(reportOf(30, {}).text, expected);
}

// With all frequencies zero each order estimates S itself, so the steps between orders are 0 with
// no variance. The rows must then show T = 0 and P = 1, not a failure or the result of 0/0.
TEST(ReportWriterTest, EqualEstimatesReportNoStep) {
  const std::string row = "    10.      0.0000    0.0000    1.0000\r\n";
  const std::string expected = "\r\n " + std::string(80, ' ') + "\r\n\r\n" + kHeading + "\r\n" +
                               "    1" + row + "    2" + row + "    3" + row +
                               " \r\n"
                               " INTERPOLATED N              =      10.0000\r\n"
                               " STD ERROR OF INTERPOLATED N =       0.0000\r\n";
  EXPECT_EQ(reportOf(10, {0, 0, 0}).text, expected);
}

// A failure ends the report where its step stands: before the title block when
// the estimates or the tests between orders fail, after the rows before it when
// an order's variance does, after every row when the final estimate or the
// interval shown does. A failure of an interval that is not shown is none.
struct FailureMomentCase {
  std::string name;
  double S;
  std::vector<double> f;
  std::optional<double> level;
  int rows;  // -1: not even the title block; -2: the whole report, no failure
  std::string tag;
};

void PrintTo(const FailureMomentCase& c, std::ostream* out) { *out << c.name; }

class ReportFailureTest : public testing::TestWithParam<FailureMomentCase> {};

TEST_P(ReportFailureTest, EndsTheReportAtItsMoment) {
  const FailureMomentCase& c = GetParam();
  // The interval is asked for only when the case has a level; the default level merely fills the
  // field.
  const Settings settings{kDefaultAlpha, c.level.value_or(kDefaultLevel), c.level.has_value()};
  const Estimate estimate = jkspecies::estimate(c.S, c.f, settings);
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output, c.level);
  const std::string title = titleOf("T");
  std::string diagnostic;
  try {
    report.write({1,
                  trimmedTitle(title),
                  c.S,
                  static_cast<double>(c.f.size()),
                  c.f,
                  estimate,
                  settings.alpha,
                  settings.level,
                  std::nullopt,
                  CoefficientForm::kLimit,
                  {},
                  {},
                  {}},
                 title);
  } catch (const FatalDiagnostic& failure) {
    diagnostic = failure.tag();
  }
  output.flush();
  const std::string text = sink.bytes();
  const std::string titleBlock = "\r\n " + title + "\r\n\r\n" + kHeading + "\r\n";
  // Here the interval's failure must stay silent: the result lines are there, the line of limits
  // is not.
  if (c.rows == -2) {
    EXPECT_EQ(diagnostic, "");
    EXPECT_NE(text.find(" \r\n INTERPOLATED N              ="), std::string::npos) << text;
    EXPECT_EQ(text.find("CONFIDENCE"), std::string::npos) << text;
    return;
  }
  EXPECT_EQ(diagnostic, c.tag);
  if (c.rows < 0) {
    EXPECT_EQ(text, "");
    return;
  }
  // Fatal, because the size below says something about rows only if the title block comes first.
  ASSERT_TRUE(text.starts_with(titleBlock)) << text;
  // A row is 44 columns and CR LF, 46 bytes, so two rows add 92. The exact size also shows that no
  // result line follows them. Negative counts have returned above, so the cast keeps the value.
  EXPECT_EQ(text.size(), titleBlock.size() + 46U * static_cast<unsigned>(c.rows)) << text;
}

// In Estimates, order 2 needs 2 * 1e308, more than a double holds. In VarianceOfOrderThree, the
// third order's variance is 4*1 + 4*(-3.5) + 1002.5 - 993.5 = -1, while those of orders 1 and 2
// are 0 and still print. In InterpolatedVariance, both rows have positive variances, 2 and 6, but
// between the orders the variance drops below zero: halfway it would be -8.75.
INSTANTIATE_TEST_SUITE_P(
    Moments, ReportFailureTest,
    testing::Values(
        FailureMomentCase{"Estimates", 1, {1e308, 0, -1e308}, std::nullopt, -1, "KO-02"},
        FailureMomentCase{"StepVariance", 1, {1, 0}, std::nullopt, -1, "KO-01"},
        FailureMomentCase{"VarianceOfOrderThree", 1000, {0, 1, -3.5}, std::nullopt, 2, "LI-03"},
        FailureMomentCase{"InterpolatedVariance", 51, {1, 50}, std::nullopt, 2, "LI-03"},
        // f0 = N - S = 1e-308, se = 1.414e-154: the interval's ratio, even as
        // (se / f0)^2, is out of range.
        FailureMomentCase{"IntervalShown", 0, {1e-308}, 0.95, 1, "KO-02"},
        FailureMomentCase{"IntervalNotShown", 0, {1e-308}, std::nullopt, -2, ""}));

// The 95% in the label comes from the level given to the constructor, since writeInterval receives
// only the limits and their method. The method does not show in the line.
TEST(ReportWriterTest, ResultLinesWithTheConfidenceLimits) {
  MemorySink sink;
  RecordWriter output(sink);
  ReportWriter report(output, 0.95);
  report.writeResults(66.97507139314862, 11.345374872365257);
  report.writeInterval({50.67422461887243, 96.78179251347362, IntervalMethod::kLogNormal});
  output.flush();
  EXPECT_EQ(sink.bytes(),
            " \r\n INTERPOLATED N              =      66.9751\r\n"
            " STD ERROR OF INTERPOLATED N =      11.3454\r\n"
            " 95% CONFIDENCE LIMITS       =      50.6742     96.7818\r\n");
}

struct LabelCase {
  double level;
  std::string label;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.level; }

class IntervalLabelTest : public testing::TestWithParam<LabelCase> {};

// The label must keep its width whatever the level, or the limits would not stand under the
// numbers above them.
TEST_P(IntervalLabelTest, StandsInTheThirtyColumnsOfTheOtherLabels) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(intervalLabel(c.level), c.label);
  EXPECT_EQ(intervalLabel(c.level).size(), kInterpolatedLabel.size());
}

// The percentage takes up to six significant digits, and the blanks before the equals sign shrink
// to make room. For 1.23456789e-8 only three digits are kept: 1.23e-06% leaves one blank, and a
// fourth digit would leave none.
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
