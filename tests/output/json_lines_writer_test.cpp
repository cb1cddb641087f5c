// JSON Lines: the whole object of a computed and of a failed data set, and a
// valid line in UTF-8 whatever bytes the title holds.
#include "output/json_lines_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "jkspecies/result_fields.h"
#include "output/result_fixture.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::failed;
using testing_support::interpolated;
using testing_support::ResultOf;

// Writes one record into memory and returns its bytes. The fixture's estimate is first overwritten
// with fixed values, so the tests below can compare against literal text.
std::string written(const std::string& title, bool fails) {
  Estimate estimate = fails ? failed("division by zero in \"T\"") : interpolated();
  if (fails) EstimateAccess::fail(estimate, Step::kInterpolation, "KO-01", estimate.message);
  // A failed data set carries 0.0 here, yet its expected line shows null, so the nulls follow from
  // the failure and not from the number. A true zero in the computed case, such as the second
  // order's statistic, prints as 0.
  estimate.estimate = fails ? 0.0 : 71.25;
  estimate.standardError = fails ? 0.0 : 8.5;
  estimate.interval = fails ? Interval{} : Interval{57.5, 92.0, IntervalMethod::kLogNormal};
  ResultOf result{title, 35, 2, estimate};
  // The level belongs to the result and not to the interval, which is why it still shows as 0.95
  // when the interval's method and bounds are null.
  result.level = 0.95;
  MemorySink sink;
  RecordWriter output(sink);
  JsonLinesWriter writer(output);
  DataSetResult shown = result.result();
  shown.number = 3;
  writer.write(shown, title);
  // The sink is read right after this; without the flush the line could still sit in the output's
  // buffer.
  output.flush();
  return sink.bytes();
}

// The comparison is of raw text, so it also fixes the order of the keys, the absence of spaces and
// the number format: 92.0 prints as 92. The two trailing blanks of the title are gone.
TEST(JsonLinesWriterTest, ObjectOfAComputedDataSet) {
  EXPECT_EQ(written("PAIR  ", false),
            "{\"data_set\":3,\"title\":\"PAIR\",\"S\":35,\"t\":2,\"n\":2,\"samples\":null,"
            "\"coefficients\":\"limit\","
            "\"frequencies\":[3,1],\"orders\":["
            "{\"order\":1,\"estimate\":65,\"se\":7.75,\"statistic\":5.5,\"p\":0},"
            "{\"order\":2,\"estimate\":90,\"se\":13.5,\"statistic\":0,\"p\":1}],"
            "\"selected_order\":2,\"theta\":0.25,\"estimate\":71.25,\"se\":8.5,"
            "\"ci\":{\"level\":0.95,\"method\":\"log-normal\",\"lower\":57.5,\"upper\":92},"
            "\"chao\":{\"estimate\":null,\"se\":null,\"lower\":null,\"upper\":null},"
            "\"ace\":{\"estimate\":null,\"se\":null,\"lower\":null,\"upper\":null},"
            "\"alpha\":0.05,\"status\":\"ok\",\"message\":null,\"warnings\":[]}\n");
}

// The inputs (S, t, n, frequencies, level, alpha) stay; what would have been computed turns null,
// the whole list of orders included. The quotes in the message come out escaped.
TEST(JsonLinesWriterTest, NullsWhereAFailedDataSetHasNoValues) {
  EXPECT_EQ(written("F", true),
            "{\"data_set\":3,\"title\":\"F\",\"S\":35,\"t\":2,\"n\":2,\"samples\":null,"
            "\"coefficients\":\"limit\","
            "\"frequencies\":[3,1],\"orders\":null,"
            "\"selected_order\":null,\"theta\":null,\"estimate\":null,\"se\":null,"
            "\"ci\":{\"level\":0.95,\"method\":null,\"lower\":null,\"upper\":null},"
            "\"chao\":{\"estimate\":null,\"se\":null,\"lower\":null,\"upper\":null},"
            "\"ace\":{\"estimate\":null,\"se\":null,\"lower\":null,\"upper\":null},"
            "\"alpha\":0.05,\"status\":\"KO-01\",\"message\":\"division by zero in \\\"T\\\"\","
            "\"warnings\":[]}\n");
}

TEST(JsonLinesWriterTest, SamplesOfAnIncidenceTableAndAnEmptyListOfFrequencies) {
  const Estimate estimate = interpolated();
  MemorySink sink;
  RecordWriter output(sink);
  JsonLinesWriter writer(output);
  // With no frequencies the list must be an empty array, unlike the orders of a failed data set,
  // which are null.
  writer.write(
      {1, "EMPTY", 0, 0, {}, estimate, 0.25, 0.95, 12, CoefficientForm::kFinite, {}, {}, {}},
      "EMPTY");
  output.flush();
  const nlohmann::json object = nlohmann::json::parse(sink.bytes());
  EXPECT_EQ(object.at("samples"), 12);
  EXPECT_EQ(object.at("coefficients"), "finite");
  EXPECT_EQ(object.at("frequencies"), nlohmann::json::array());
  EXPECT_EQ(object.at("alpha"), 0.25);
}

// The text a JSON reader gets back for a title holding `middle` between two
// letters: the byte itself where it is UTF-8 on its own, U+FFFD otherwise.
std::string readBack(const std::string& middle) {
  // The letters keep a blank in the middle from being trimmed as a trailing one, and the B shows
  // that a cut sequence does not swallow the byte after it.
  const std::string line = written("A" + middle + "B", false);
  EXPECT_EQ(line.back(), '\n');
  // A newline inside the title has to be escaped; a raw one would be found before the end and
  // split the record.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one object, one line";
  const nlohmann::json object = nlohmann::json::parse(line);  // throws on invalid JSON or UTF-8
  return object.at("title").get<std::string>();
}

TEST(JsonLinesWriterTest, EveryByteValueInATitleGivesValidJson) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string middle(1, static_cast<char>(byte));
    // From 0x80 up no single byte is a character: 0xC3, for example, needs a continuation byte,
    // but B follows, so one U+FFFD stands in its place.
    const std::string expected = byte < 0x80 ? middle : "\xEF\xBF\xBD";
    EXPECT_EQ(readBack(middle), "A" + expected + "B");
  }
}

TEST(JsonLinesWriterTest, ValidUtf8IsKeptAndBrokenSequencesReplaced) {
  // The literals are split before the B because B is a hex digit and would otherwise be read as
  // part of the escape \xA9.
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
  // Two replacements: 0xC0 can't start a valid sequence, and 0xAF is then a continuation byte on
  // its own.
  EXPECT_EQ(readBack("\xC0\xAF"),
            "A\xEF\xBF\xBD\xEF\xBF\xBD"
            "B");  // overlong
}

// The longest values everywhere: fifty frequencies and fifty order rows of
// the longest numbers, a title of control bytes, and a failure's message of
// them; the line fits the room reserved for it, and reads back.
TEST(JsonLinesWriterTest, TheLongestLinesFitTheRoomReservedForThem) {
  // Takes 24 characters: two signs, 17 digits, the point, the e and three exponent digits.
  constexpr double kLongest = -2.2250738585072014e-308;
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Estimate estimate = interpolated();
    // A view of the estimate's own rows, so the assignments below change the estimate itself.
    const auto rows = EstimateAccess::rows(estimate);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i] = {static_cast<int>(i + 1), kLongest, kLongest, kLongest, kLongest};
    }
    EstimateAccess::setRowCount(estimate, rows.size());
    estimate.theta = kLongest;
    estimate.estimate = kLongest;
    estimate.standardError = kLongest;
    estimate.interval = {kLongest, kLongest, IntervalMethod::kLogNormal};
    const std::string controls(kTitleLength, '\x01');
    if (fails) EstimateAccess::fail(estimate, Step::kInterpolation, "LI-03", controls + controls);
    const std::array<double, kMaxClasses> frequencies = [&] {
      std::array<double, kMaxClasses> values{};
      values.fill(kLongest);
      return values;
    }();
    // Two warnings of control bytes: each a string of escapes.
    const std::string warnings = controls + "\n" + controls + "\n";
    const DataSetResult result{std::numeric_limits<std::int64_t>::min(),
                               controls,
                               kLongest,
                               kLongest,
                               frequencies,
                               estimate,
                               kLongest,
                               kLongest,
                               std::numeric_limits<std::uint64_t>::max() / 2,
                               CoefficientForm::kFinite,
                               warnings,
                               {true, kLongest, kLongest, kLongest, kLongest, {}},
                               {true, kLongest, kLongest, kLongest, kLongest, {}}};
    MemorySink sink;
    RecordWriter output(sink);
    JsonLinesWriter writer(output);
    writer.write(result, controls);
    output.flush();
    // Both passes are needed: the computed one fills the order rows, the failed one the message.
    EXPECT_LE(sink.bytes().size(), jsonLineCapacity(result));
    const nlohmann::json object = nlohmann::json::parse(sink.bytes());
    EXPECT_EQ(object.at("title"), controls);
    EXPECT_EQ(object.at("frequencies").size(), kMaxClasses);
    // A failed data set has null here, and the library gives null a size of 0.
    EXPECT_EQ(object.at("orders").size(), fails ? 0 : kMaxClasses);
    // Each newline ends a warning, so the last one adds no empty third entry.
    EXPECT_EQ(object.at("warnings"), nlohmann::json::array({controls, controls}));
    EXPECT_EQ(object.at("ace").at("upper"), kLongest);
  }
}

// A line longer than the output's buffer is written whole, in its place
// between the lines around it.
TEST(JsonLinesWriterTest, ALineLongerThanTheBufferComesOutWholeInOrder) {
  const Estimate estimate = interpolated();
  // Escaping makes each byte six, so the line is over six times the buffer's size.
  const std::string longTitle(RecordWriter::kBufferSize, '\x1F');
  MemorySink sink;
  RecordWriter output(sink);
  JsonLinesWriter writer(output);
  for (const std::string& title : {std::string("BEFORE"), longTitle, std::string("AFTER")}) {
    writer.write({1,
                  title,
                  0,
                  0,
                  {},
                  estimate,
                  0.05,
                  0.95,
                  std::nullopt,
                  CoefficientForm::kLimit,
                  {},
                  {},
                  {}},
                 title);
  }
  output.flush();
  std::vector<std::string> titles;
  std::size_t start = 0;
  for (std::size_t end; (end = sink.bytes().find('\n', start)) != std::string::npos;
       start = end + 1) {
    titles.push_back(nlohmann::json::parse(sink.bytes().substr(start, end - start)).at("title"));
  }
  // After the last newline start is one past it; equality with the size means no partial line is
  // left over.
  EXPECT_EQ(start, sink.bytes().size());
  EXPECT_EQ(titles, (std::vector<std::string>{"BEFORE", longTitle, "AFTER"}));
}

}  // namespace
}  // namespace jkspecies
