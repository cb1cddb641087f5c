// JSON Lines: the whole object of a computed and of a failed data set, and a
// valid line in UTF-8 whatever bytes the title holds.
#include "output/json_lines_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/memory_streams.h"

namespace jkspecies {
namespace {

DataSet dataSetTitled(const std::string& title) {
  DataSet dataSet;
  title.copy(dataSet.title.data(), dataSet.title.size());
  dataSet.S = 35;
  dataSet.t = 2;
  return dataSet;
}

std::string written(const DataSet& dataSet, bool fails) {
  MemorySink sink;
  RecordWriter output(sink);
  JsonLinesWriter writer(output, 0.95);
  writer.beginDataSet({3, &dataSet, 2});
  writer.writeTitleBlock(dataSet.title);
  writer.writeRow(1, 65, 7.75, 5.5, 0.0);
  writer.writeRow(2, 90, 13.5, 0.0, 1.000000057537008);
  if (fails) {
    writer.writeFailure(ComputationFailure("KO-01", "division by zero in \"T\""));
  } else {
    FinalEstimate result;
    result.m = 2;
    result.theta = 0.25;
    result.estimate = 71.25;
    result.standardError = 8.5;
    result.interval = ConfidenceInterval{57.5, 92.0, IntervalMethod::kLogNormal};
    result.level = 0.95;
    writer.writeResults(result);
  }
  output.flush();
  return sink.bytes();
}

TEST(JsonLinesWriterTest, ObjectOfAComputedDataSet) {
  EXPECT_EQ(written(dataSetTitled("PAIR  "), false),
            "{\"data_set\":3,\"title\":\"PAIR\",\"S\":35,\"t\":2,\"n\":2,\"orders\":["
            "{\"order\":1,\"estimate\":65,\"se\":7.75,\"statistic\":5.5,\"p\":0},"
            "{\"order\":2,\"estimate\":90,\"se\":13.5,\"statistic\":0,\"p\":1}],"
            "\"selected_order\":2,\"theta\":0.25,\"estimate\":71.25,\"se\":8.5,"
            "\"ci\":{\"level\":0.95,\"method\":\"log-normal\",\"lower\":57.5,\"upper\":92},"
            "\"status\":\"ok\",\"message\":null}\n");
}

TEST(JsonLinesWriterTest, NullsWhereAFailedDataSetHasNoValues) {
  EXPECT_EQ(written(dataSetTitled("F"), true),
            "{\"data_set\":3,\"title\":\"F\",\"S\":35,\"t\":2,\"n\":2,\"orders\":null,"
            "\"selected_order\":null,\"theta\":null,\"estimate\":null,\"se\":null,"
            "\"ci\":{\"level\":0.95,\"method\":null,\"lower\":null,\"upper\":null},"
            "\"status\":\"KO-01\",\"message\":\"division by zero in \\\"T\\\"\"}\n");
}

// The text a JSON reader gets back for a title holding `middle` between two
// letters: the byte itself where it is UTF-8 on its own, U+FFFD otherwise.
std::string readBack(const std::string& middle) {
  const std::string line = written(dataSetTitled("A" + middle + "B"), false);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one object, one line";
  const nlohmann::json object = nlohmann::json::parse(line);  // throws on invalid JSON or UTF-8
  return object.at("title").get<std::string>();
}

TEST(JsonLinesWriterTest, EveryByteValueInATitleGivesValidJson) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string middle(1, static_cast<char>(byte));
    const std::string expected = byte < 0x80 ? middle : "\xEF\xBF\xBD";
    EXPECT_EQ(readBack(middle), "A" + expected + "B");
  }
}

TEST(JsonLinesWriterTest, ValidUtf8IsKeptAndBrokenSequencesReplaced) {
  EXPECT_EQ(readBack("\xC3\xA9"),
            "A\xC3\xA9"
            "B");  // é
  EXPECT_EQ(readBack("\xE2\x82\xAC"),
            "A\xE2\x82\xAC"
            "B");  // €
  EXPECT_EQ(readBack("\xF0\x9F\x90\x9E"),
            "A\xF0\x9F\x90\x9E"
            "B");  // a beetle
  EXPECT_EQ(readBack("\xC3"),
            "A\xEF\xBF\xBD"
            "B");  // cut short
  EXPECT_EQ(readBack("\xC0\xAF"),
            "A\xEF\xBF\xBD\xEF\xBF\xBD"
            "B");  // overlong
}

TEST(JsonStringTest, EscapesQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(jsonString("a\"b\\c\n\t\x01"), "\"a\\\"b\\\\c\\n\\t\\u0001\"");
}

}  // namespace
}  // namespace jkspecies
