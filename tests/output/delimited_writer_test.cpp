// CSV and TSV rows: the cells of each kind of row, RFC 4180 quoting of hostile
// titles and messages, and the blanks that stand for TSV's separators.
#include "output/delimited_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_streams.h"

namespace jkspecies {
namespace {

DataSet dataSetTitled(const std::string& title, double S, double t) {
  DataSet dataSet;
  title.copy(dataSet.title.data(), dataSet.title.size());
  dataSet.S = S;
  dataSet.t = t;
  return dataSet;
}

FinalEstimate interpolated() {
  FinalEstimate result;
  result.m = 2;
  result.theta = 0.25;
  result.estimate = 66.5;
  result.standardError = 8.125;
  result.interval = ConfidenceInterval{54.5, 86.25, IntervalMethod::kLogNormal};
  result.level = 0.9;
  return result;
}

// Two orders, then the result or the failure given.
std::string written(Delimiter delimiter, RowsPer rows, const DataSet& dataSet,
                    const FinalEstimate* result) {
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, delimiter, rows, 0.9);
  writer.beginDataSet({7, &dataSet, 2});
  writer.writeTitleBlock(dataSet.title);
  writer.writeRow(1, 65, 7.75, 5.5, 0.0);
  writer.writeRow(2, 90, 13.5, 0.0, 1.000000057537008);
  if (result != nullptr) {
    writer.writeResults(*result);
  } else {
    writer.writeFailure(ComputationFailure("LI-03", "square root of a negative number, \"x\""));
  }
  output.flush();
  return sink.bytes();
}

const std::string kSummaryHeader =
    "data_set,title,S,t,n,selected_order,theta,estimate,se,lower,upper,level,status,message\n";
const std::string kOrdersHeader = "data_set,title,order,estimate,se,statistic,p,status,message\n";

TEST(DelimitedWriterTest, SummaryRowOfAComputedDataSet) {
  const FinalEstimate result = interpolated();
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, dataSetTitled("PAIR", 35, 2.5), &result),
            kSummaryHeader + "7,PAIR,35,2.5,2,2,0.25,66.5,8.125,54.5,86.25,0.9,ok,\n");
}

TEST(DelimitedWriterTest, ThetaOnlyAboveTheFirstOrderAndNoOrderLeavesItsCellEmpty) {
  FinalEstimate first = interpolated();
  first.m = 1;
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, dataSetTitled("A", 35, 2), &first),
            kSummaryHeader + "7,A,35,2,2,1,,66.5,8.125,54.5,86.25,0.9,ok,\n");
  FinalEstimate none = interpolated();
  none.m = 0;
  none.interval.reset();
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, dataSetTitled("A", 35, 2), &none),
            kSummaryHeader + "7,A,35,2,2,,,66.5,8.125,,,0.9,ok,\n");
}

TEST(DelimitedWriterTest, FailureLeavesTheResultsEmpty) {
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, dataSetTitled("F", 5, 2), nullptr),
            kSummaryHeader +
                "7,F,5,2,2,,,,,,,0.9,LI-03,\"square root of a negative number, \"\"x\"\"\"\n");
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kOrder, dataSetTitled("F", 5, 2), nullptr),
            kOrdersHeader + "7,F,,,,,,LI-03,\"square root of a negative number, \"\"x\"\"\"\n");
}

TEST(DelimitedWriterTest, OneRowPerOrderWithTheProbabilityAtMostOne) {
  const FinalEstimate result = interpolated();
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kOrder, dataSetTitled("PAIR", 35, 2), &result),
            kOrdersHeader +
                "7,PAIR,1,65,7.75,5.5,0,ok,\n"
                "7,PAIR,2,90,13.5,0,1,ok,\n");
}

TEST(DelimitedWriterTest, TsvUsesTabs) {
  const FinalEstimate result = interpolated();
  EXPECT_EQ(written(Delimiter::kTab, RowsPer::kOrder, dataSetTitled("PAIR", 35, 2), &result),
            "data_set\ttitle\torder\testimate\tse\tstatistic\tp\tstatus\tmessage\n"
            "7\tPAIR\t1\t65\t7.75\t5.5\t0\tok\t\n"
            "7\tPAIR\t2\t90\t13.5\t0\t1\tok\t\n");
}

// A hostile title as each format writes it.
struct TitleCase {
  std::string title;
  std::string csv;
  std::string tsv;
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << testing::PrintToString(c.title); }

class HostileTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(HostileTitleTest, KeepsTheRowOneRecord) {
  const TitleCase& c = GetParam();
  FinalEstimate result = interpolated();
  result.m = 1;
  const std::string tail = ",35,2,2,1,,66.5,8.125,54.5,86.25,0.9,ok,\n";
  EXPECT_EQ(written(Delimiter::kComma, RowsPer::kDataSet, dataSetTitled(c.title, 35, 2), &result),
            kSummaryHeader + "7," + c.csv + tail);
  std::string tsvTail = tail;
  for (char& ch : tsvTail) ch = ch == ',' ? '\t' : ch;
  const std::string written_tsv =
      written(Delimiter::kTab, RowsPer::kDataSet, dataSetTitled(c.title, 35, 2), &result);
  EXPECT_EQ(written_tsv.substr(written_tsv.find('\n') + 1), "7\t" + c.tsv + tsvTail);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, HostileTitleTest,
    testing::Values(TitleCase{"PLAIN TITLE", "PLAIN TITLE", "PLAIN TITLE"},
                    TitleCase{"TRAILING BLANKS   ", "TRAILING BLANKS", "TRAILING BLANKS"},
                    TitleCase{"", "", ""}, TitleCase{"A, B", "\"A, B\"", "A, B"},
                    TitleCase{"SAY \"HI\"", "\"SAY \"\"HI\"\"\"", "SAY \"HI\""},
                    TitleCase{"\"", "\"\"\"\"", "\""},
                    TitleCase{"CR\rLF\nTAB\tEND", "\"CR\rLF\nTAB\tEND\"", "CR LF TAB END"},
                    TitleCase{"  LEADING", "  LEADING", "  LEADING"},
                    TitleCase{"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"}));

TEST(DelimitedWriterTest, HeaderAloneWithoutDataSets) {
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter writer(output, Delimiter::kTab, RowsPer::kDataSet, 0.95);
  output.flush();
  EXPECT_EQ(sink.bytes(),
            "data_set\ttitle\tS\tt\tn\tselected_order\ttheta\testimate\tse\tlower\tupper\tlevel\t"
            "status\tmessage\n");
}

}  // namespace
}  // namespace jkspecies
