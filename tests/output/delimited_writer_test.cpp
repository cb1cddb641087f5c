// CSV and TSV rows: the cells of each kind of row, RFC 4180 quoting of hostile
// titles and messages, and the blanks that stand for TSV's separators.
#include "output/delimited_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "output/result_fixture.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::failed;
using testing_support::interpolated;
using testing_support::ResultOf;

// Checks the exact bytes of CSV and TSV output by sending hand-made results through a
// DelimitedWriter into memory. A ResultOf holds one data set's values, which a test may alter
// before result() hands them to the writer; the text then passes through a RecordWriter into a
// MemorySink. The sink is read after flush(), because rows may still wait in the RecordWriter's
// buffer. Expected rows are spelled out cell by cell, so a new column means changing the headers
// and the rows alike. This failure text holds a comma and quotes so that CSV has to quote it.
constexpr std::string_view kFailure = "square root of a negative number, \"x\"";

// Returns the header and the rows together, which is why the expectations begin with a header.
// Each object is built on the one declared before it, so the order of the declarations matters.
std::string written(Delimiter delimiter, RowsPer rows, const ResultOf& result) {
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, delimiter, rows);
  writer.writeHeader();
  writer.write(result.result(), result.title);
  output.flush();
  return sink.bytes();
}

// Summary rows have these 28 cells whatever the result: a value that does not exist leaves its
// cell empty, so later cells keep their column.
const std::string kSummaryHeader =
    "data_set,title,S,t,n,samples,coefficients,f1,f2,selected_order,theta,estimate,se,lower,upper,"
    "chao,chao_se,chao_lower,chao_upper,ace,ace_se,ace_lower,ace_upper,"
    "level,alpha,status,message,warnings\n";
// Eleven columns, with one row for each order of a data set.
const std::string kOrdersHeader =
    "data_set,title,order,estimate,se,statistic,p,alpha,status,message,warnings\n";

TEST(DelimitedWriterTest, SummaryRowOfAComputedDataSet) {
  // Here t appears as given, 2.5, while n is the number of frequencies, 2. The nine commas after
  // 86.25 enclose the eight empty Chao and ACE cells.
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, {"PAIR", 35, 2.5, interpolated()}),
            kSummaryHeader +
                "7,PAIR,35,2.5,2,,limit,3,1,2,0.25,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.05,ok,,\n");
}

// Chao's estimate and ACE beside the jackknife's, each empty where undefined;
// the rows of orders show neither.
TEST(DelimitedWriterTest, ChaoAndAceAfterTheInterval) {
  ResultOf result{"PAIR", 35, 2, interpolated()};
  result.chao = {true, 36.5, 1.25, 35.25, 41.5, {}};
  // The zeros must not reach the row, where they would read as an estimate of 0. Four empty cells
  // are expected, and the reason is not written either.
  result.ace = {false, 0, 0, 0, 0, "every rare species is a singleton"};
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, result),
            kSummaryHeader +
                "7,PAIR,35,2,2,,limit,3,1,2,0.25,66.5,8.125,54.5,86.25,36.5,1.25,35.25,41.5,,,,,"
                "0.9,0.05,ok,,\n");
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kOrder, result),
            kOrdersHeader +
                "7,PAIR,1,65,7.75,5.5,0,0.05,ok,,\n"
                "7,PAIR,2,90,13.5,0,1,0.05,ok,,\n");
}

TEST(DelimitedWriterTest, ThetaOnlyAboveTheFirstOrderAndNoOrderLeavesItsCellEmpty) {
  ResultOf first{"A", 35, 2, interpolated()};
  // The estimate still carries its theta of 0.25, but order 1 has no lower order to interpolate
  // from, so the cell must be empty.
  first.estimate.selectedOrder = 1;
  EXPECT_EQ(
      written(Delimiter::kComma, RowsPer::kDataSet, first),
      kSummaryHeader + "7,A,35,2,2,,limit,3,1,1,,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.05,ok,,\n");
  ResultOf none{"A", 35, 2, interpolated()};
  none.estimate.selectedOrder = 0;
  // With no interval, lower and upper are empty as well, while the estimate and its standard error
  // are still written.
  none.estimate.interval = {};
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, none),
            kSummaryHeader + "7,A,35,2,2,,limit,3,1,,,66.5,8.125,,,,,,,,,,,0.9,0.05,ok,,\n");
}

TEST(DelimitedWriterTest, FailureLeavesTheResultsEmpty) {
  // What was read (S, t, n, f1, f2) and the settings (level, alpha) survive a failure. The status
  // cell takes the failure's code in place of ok, and each quote inside the message is doubled.
  EXPECT_EQ(
      written(Delimiter::kComma, RowsPer::kDataSet, {"F", 5, 2, failed(kFailure)}),
      kSummaryHeader +
          "7,F,5,2,2,,limit,3,1,,,,,,,,,,,,,,,0.9,0.05,LI-03,\"square root of a negative number, "
          "\"\"x\"\"\",\n");
  // A failed data set still gets one row, with the five cells from order to p empty; without it
  // the failure would be absent from the table.
  EXPECT_EQ(
      written(Delimiter::kComma, RowsPer::kOrder, {"F", 5, 2, failed(kFailure)}),
      kOrdersHeader + "7,F,,,,,,0.05,LI-03,\"square root of a negative number, \"\"x\"\"\",\n");
}

TEST(DelimitedWriterTest, OneRowPerOrderWithTheProbabilityAtMostOne) {
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kOrder, {"PAIR", 35, 2, interpolated()}),
            kOrdersHeader +
                "7,PAIR,1,65,7.75,5.5,0,0.05,ok,,\n"
                "7,PAIR,2,90,13.5,0,1,0.05,ok,,\n");
}

TEST(DelimitedWriterTest, TsvUsesTabs) {
  // The empty message and warnings cells keep their tabs, so each row still has eleven cells.
  EXPECT_EQ(written(Delimiter::kTab, RowsPer::kOrder, {"PAIR", 35, 2, interpolated()}),
            "data_set\ttitle\torder\testimate\tse\tstatistic\tp\talpha\tstatus\tmessage\twarnings\n"
            "7\tPAIR\t1\t65\t7.75\t5.5\t0\t0.05\tok\t\t\n"
            "7\tPAIR\t2\t90\t13.5\t0\t1\t0.05\tok\t\t\n");
}

// An incidence table's data set shows its samples and its form; one class leaves f2
// empty, no class f1 too, and no estimate to give.
TEST(DelimitedWriterTest, SamplesAndTheFrequenciesThereAre) {
  ResultOf sampled{"SITE", 35, 2, interpolated()};
  sampled.samples = 73;
  sampled.coefficients = CoefficientForm::kFinite;
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, sampled),
            kSummaryHeader +
                "7,SITE,35,2,2,73,finite,3,1,2,0.25,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.05,ok,,\n");
  ResultOf oneClass{"ONE", 35, 1, interpolated()};
  const DataSetResult one = oneClass.result();
  const DataSetResult none = oneClass.result();
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, Delimiter::kComma, RowsPer::kDataSet);
  writer.writeHeader();
  // The values are positional: alpha (0.25) comes before level (0.9) here, but the row writes
  // level first. The single frequency gives n = 1 and an empty f2.
  writer.write({one.number,
                one.title,
                3,
                1,
                one.frequencies.first(1),
                one.estimate,
                0.25,
                0.9,
                std::nullopt,
                CoefficientForm::kLimit,
                {},
                {},
                {}},
               one.title);
  // The estimate passed in is filled, yet with no frequencies its cells must come out empty. The
  // status remains ok, because having no class is not a failure.
  writer.write({none.number,
                none.title,
                0,
                0,
                {},
                none.estimate,
                0.25,
                0.9,
                4,
                CoefficientForm::kFinite,
                {},
                {},
                {}},
               none.title);
  output.flush();
  EXPECT_EQ(sink.bytes(),
            kSummaryHeader +
                "7,ONE,3,1,1,,limit,3,,2,0.25,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.25,ok,,\n"
                // No class: no estimate to give.
                "7,ONE,0,0,0,4,finite,,,,,,,,,,,,,,,,,0.9,0.25,ok,,\n");
}

// A hostile title as each format writes it.
struct TitleCase {
  std::string title;
  std::string csv;
  std::string tsv;
};

// PrintToString escapes control characters, so a title with line ends stays on one line of the
// test log.
void PrintTo(const TitleCase& c, std::ostream* out) { *out << testing::PrintToString(c.title); }

class HostileTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(HostileTitleTest, KeepsTheRowOneRecord) {
  const TitleCase& c = GetParam();
  ResultOf result{c.title, 35, 2, interpolated()};
  // Order 1 empties the theta cell, which the shared tail below relies on.
  result.estimate.selectedOrder = 1;
  const std::string tail = ",35,2,2,,limit,3,1,1,,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.05,ok,,\n";
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, result),
            kSummaryHeader + "7," + c.csv + tail);
  std::string tsvTail = tail;
  // The tail holds no comma inside a cell, so turning each comma into a tab gives exactly the TSV
  // form.
  for (char& ch : tsvTail) ch = ch == ',' ? '\t' : ch;
  const std::string written_tsv = written(Delimiter::kTab, RowsPer::kDataSet, result);
  // The header is one line, so the text after the first line feed is the data row.
  EXPECT_EQ(written_tsv.substr(written_tsv.find('\n') + 1), "7\t" + c.tsv + tsvTail);
}

// CSV keeps the title's bytes inside quotes and doubles a quote, so a title of one quote becomes
// four. TSV has no quoting, so a tab, CR or LF becomes a blank. Both drop trailing blanks, keep
// leading ones and pass bytes above 7F unchanged.
INSTANTIATE_TEST_SUITE_P(
    Titles, HostileTitleTest,
    testing::Values(TitleCase{"PLAIN TITLE", "PLAIN TITLE", "PLAIN TITLE"},
                    TitleCase{"TRAILING BLANKS   ", "TRAILING BLANKS", "TRAILING BLANKS"},
                    TitleCase{"", "", ""}, TitleCase{"A, B", "\"A, B\"", "A, B"},
                    TitleCase{"SAY \"HI\"", "\"SAY \"\"HI\"\"\"", "SAY \"HI\""},
                    TitleCase{"\"", "\"\"\"\"", "\""},
                    TitleCase{"CR\rLF\nTAB\tEND", "\"CR\rLF\nTAB\tEND\"", "CR LF TAB END"},
                    // A carriage return alone is quoted too: a reader would
                    // take it for a line end.
                    TitleCase{"CR\rALONE", "\"CR\rALONE\"", "CR ALONE"},
                    TitleCase{"  LEADING", "  LEADING", "  LEADING"},
                    TitleCase{"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"}));

// A title longer than the output's buffer, or quoted past it: the row is
// built aside and comes out whole, the rows before and after it in place.
TEST(DelimitedWriterTest, RowLongerThanTheBufferComesOutWhole) {
  // Commas force quoting without doubling, so the cell is the title plus two bytes. Two such rows
  // exceed the buffer together, being more than twice half its size.
  const std::string title(RecordWriter::kBufferSize / 2 + 1000, ',');
  ResultOf result{title, 35, 2, interpolated()};
  result.estimate.selectedOrder = 1;
  const std::string row =
      "7,\"" + title + "\",35,2,2,,limit,3,1,1,,66.5,8.125,54.5,86.25,,,,,,,,,0.9,0.05,ok,,\n";
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, Delimiter::kComma, RowsPer::kDataSet);
  writer.writeHeader();
  for (int i = 0; i < 3; ++i) writer.write(result.result(), result.title);
  output.flush();
  EXPECT_EQ(sink.bytes(), kSummaryHeader + row + row + row);
}

// The warnings: one cell of their texts joined by "; ", quoted in CSV where
// a text holds a comma or a quote; in TSV a tab becomes a blank.
TEST(DelimitedWriterTest, WarningsAreOneCellOfTheirTextsJoined) {
  struct Case {
    // Each warning ends in a line feed; the last one must not leave a trailing "; " in the cell.
    std::string warnings;
    std::string csv;
    std::string tsv;
  };
  const Case cases[] = {
      {"", "", ""},
      {"one\n", "one", "one"},
      {"one\ntwo\n", "one; two", "one; two"},
      {"a, b\nsay \"c\"\n", "\"a, b; say \"\"c\"\"\"", "a, b; say \"c\""},
      {"tab\there\n", "tab\there", "tab here"},
  };
  for (const Case& c : cases) {
    ResultOf result{"W", 35, 2, interpolated()};
    result.warnings = c.warnings;
    const std::string csv = written(Delimiter::kComma, RowsPer::kDataSet, result);
    // The cut starts right after the status cell, so what remains is the empty message, its comma
    // and the warnings. None of the warnings contains ",ok,", which would mislead rfind.
    EXPECT_EQ(csv.substr(csv.rfind(",ok,") + 4), "," + c.csv + "\n") << c.warnings;
    const std::string tsv = written(Delimiter::kTab, RowsPer::kOrder, result);
    // This output has one row per order, and the check covers the last of them.
    EXPECT_TRUE(tsv.ends_with("\tok\t\t" + c.tsv + "\n")) << tsv;
  }
}

// The header comes from its own call and not from the first row, so a run without data sets still
// names its columns.
TEST(DelimitedWriterTest, HeaderAloneWithoutDataSets) {
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, Delimiter::kTab, RowsPer::kDataSet);
  writer.writeHeader();
  output.flush();
  EXPECT_EQ(sink.bytes(),
            "data_set\ttitle\tS\tt\tn\tsamples\tcoefficients\tf1\tf2\tselected_"
            "order\ttheta\testimate\tse\t"
            "lower\tupper\tchao\tchao_se\tchao_lower\tchao_upper\tace\tace_se\tace_lower\tace_"
            "upper\tlevel\talpha\tstatus\tmessage\twarnings\n");
}

}  // namespace
}  // namespace jkspecies
