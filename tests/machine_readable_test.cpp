// The machine-readable formats and the options on the real binary: the values
// of every format against the report's for the same data sets, failures in
// the middle of a batch, warnings, the confidence limits and the level of the
// tests in the report, and FILE.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/field_rendering.h"
#include "jkspecies/jkspecies.h"
#include "support/dialogue_text.h"
#include "support/file_text.h"
#include "support/program_output.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

using Row = std::vector<std::string>;

// The cells of one CSV or TSV line as this program writes them (RFC 4180
// quotes in CSV).
Row splitRow(std::string_view line, char delimiter) {
  Row cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"' && delimiter == ',') {
      quoted = true;
    } else if (c == delimiter) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Every line after the header, split; each line must end in a line feed.
std::vector<Row> rowsOf(const std::string& output, char delimiter) {
  std::vector<Row> rows;
  std::size_t start = 0;
  bool header = true;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "an unfinished line";
    if (end == std::string::npos) break;
    if (!header) rows.push_back(splitRow(output.substr(start, end - start), delimiter));
    header = false;
    start = end + 1;
  }
  return rows;
}

// `value` as the report prints it in a field of `width` with `decimals`.
std::string rendered(double value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), ' ');
  renderDecimal(value, DecimalShape{field.size(), static_cast<std::size_t>(decimals)},
                field.data());
  return field;
}

// The report's rows and result lines of each data set, by position.
struct ReportedDataSet {
  std::vector<std::string> rows;  // "    1    51.      6.3246    3.5032    0.0005"
  std::string estimate;           // the 12 columns after the label
  std::string standardError;
};

std::vector<ReportedDataSet> reportedDataSets(const std::string& report) {
  std::vector<ReportedDataSet> dataSets;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    const std::string line = report.substr(start, end - start);
    start = end + 2;
    if (line.starts_with("    K  N(JK)")) dataSets.emplace_back();
    if (line.size() == 44 && line.compare(0, 4, "    ") == 0 && line != kHeading.substr(0, 44)) {
      dataSets.back().rows.push_back(line);
    }
    if (line.starts_with(" INTERPOLATED N ")) dataSets.back().estimate = line.substr(31);
    if (line.starts_with(" STD ERROR OF ")) dataSets.back().standardError = line.substr(31);
  }
  return dataSets;
}

// The built-in significance level as the alpha column shows it: the shortest
// text that reads back as that very double, one unit in the last place below
// the single-precision 0.05.
const std::string kDefaultAlphaText = "0.05000000074505805";

TEST(AlphaColumnTest, IsTheLevelTheTestsUsedInTheShortestText) {
  EXPECT_EQ(number(kDefaultAlphaText), kDefaultAlpha);
  EXPECT_NE(number("0.0500000007450580"), kDefaultAlpha);
}

// Batches whose every data set is computed to the end.
const char* const kBatches[] = {"batch.txt", "worked_examples.txt", "free_form.txt"};

class FormatValuesTest : public testing::TestWithParam<const char*> {};

// The report rounds what the other formats print in full.
TEST_P(FormatValuesTest, AreTheReportsValuesUnrounded) {
  const std::string input = readFile(kExamples / GetParam());
  const std::vector<ReportedDataSet> report =
      reportedDataSets(runProgram(JKSPECIES_BINARY, input).output);
  ASSERT_FALSE(report.empty());

  const ProgramRun summary = runProgram(JKSPECIES_BINARY, input, {"--format=csv"});
  EXPECT_EQ(summary.status, 0);
  EXPECT_EQ(summary.errors, "");
  const std::vector<Row> rows = rowsOf(summary.output, ',');
  ASSERT_EQ(rows.size(), report.size());
  for (std::size_t d = 0; d < rows.size(); ++d) {
    SCOPED_TRACE("data set " + std::to_string(d + 1));
    ASSERT_EQ(rows[d].size(), 28u);
    EXPECT_EQ(rows[d][0], std::to_string(d + 1));
    EXPECT_EQ(rows[d][5], "");       // no samples: counts, not a table
    EXPECT_EQ(rows[d][6], "limit");  // and so the limit form
    EXPECT_EQ(rendered(number(rows[d][11]), 12, 4), report[d].estimate);
    EXPECT_EQ(rendered(number(rows[d][12]), 12, 4), report[d].standardError);
    EXPECT_EQ(rows[d][24], kDefaultAlphaText);
    EXPECT_EQ(rows[d][25], "ok");
    // Sound data: no warnings, but where S counts species beyond the t < 10
    // classes typed, which leaves ACE without the classes it reads.
    const std::string& warnings = rows[d][27];
    EXPECT_TRUE(warnings.empty() || warnings.starts_with("ACE has no value (the frequencies of "
                                                         "the classes up to 10 are not known"))
        << warnings;
    EXPECT_EQ(rows[d][19].empty(), !warnings.empty());  // ace
  }

  const ProgramRun orders = runProgram(JKSPECIES_BINARY, input, {"--format=tsv", "--orders"});
  EXPECT_EQ(orders.status, 0);
  std::size_t at = 0;
  const std::vector<Row> orderRows = rowsOf(orders.output, '\t');
  for (std::size_t d = 0; d < report.size(); ++d) {
    for (const std::string& reported : report[d].rows) {
      ASSERT_LT(at, orderRows.size());
      const Row& row = orderRows[at++];
      ASSERT_EQ(row.size(), 11u);
      EXPECT_EQ(row[10], "");  // the data set's warnings: none
      EXPECT_EQ(row[7], kDefaultAlphaText);
      EXPECT_EQ(row[0], std::to_string(d + 1));
      std::string order(5 - row[2].size(), ' ');  // the order right-aligned in 5 columns
      order += row[2];
      EXPECT_EQ(reported.substr(0, 5), order);
      EXPECT_EQ(reported.substr(5, 7), rendered(number(row[3]), 7, 0));
      EXPECT_EQ(reported.substr(12, 12), rendered(number(row[4]), 12, 4));
      EXPECT_EQ(reported.substr(24, 10), rendered(number(row[5]), 10, 4));
      EXPECT_EQ(reported.substr(34, 10), rendered(number(row[6]), 10, 4));
      EXPECT_LE(number(row[6]), 1.0);
    }
  }
  EXPECT_EQ(at, orderRows.size());

  // JSON holds the very numbers of the CSV rows, bit for bit.
  const ProgramRun json = runProgram(JKSPECIES_BINARY, input, {"--format=json"});
  EXPECT_EQ(json.status, 0);
  std::size_t start = 0;
  for (std::size_t d = 0; d < rows.size(); ++d) {
    const std::size_t end = json.output.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const nlohmann::json object = nlohmann::json::parse(json.output.substr(start, end - start));
    start = end + 1;
    EXPECT_EQ(object.at("data_set").get<std::size_t>(), d + 1);
    EXPECT_EQ(object.at("title").get<std::string>(), rows[d][1]);
    EXPECT_EQ(object.at("estimate").get<double>(), number(rows[d][11]));
    EXPECT_EQ(object.at("se").get<double>(), number(rows[d][12]));
    EXPECT_EQ(object.at("ci").at("lower").get<double>(), number(rows[d][13]));
    EXPECT_EQ(object.at("ci").at("upper").get<double>(), number(rows[d][14]));
    EXPECT_EQ(object.at("orders").size(), report[d].rows.size());
    EXPECT_TRUE(object.at("samples").is_null());
    EXPECT_EQ(object.at("coefficients"), "limit");
    EXPECT_EQ(object.at("alpha").get<double>(), number(rows[d][24]));
    // f1 and f2 are the first of the frequencies, n of them.
    const nlohmann::json& frequencies = object.at("frequencies");
    ASSERT_EQ(frequencies.size(), object.at("n").get<std::size_t>());
    ASSERT_GE(frequencies.size(), 2u);
    EXPECT_EQ(frequencies[0].get<double>(), number(rows[d][7]));
    EXPECT_EQ(frequencies[1].get<double>(), number(rows[d][8]));
  }
  EXPECT_EQ(start, json.output.size());
  EXPECT_EQ(runProgram(JKSPECIES_BINARY, input, {"--format=jsonl"}).output, json.output);
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatValuesTest, testing::ValuesIn(kBatches));

// Titles with quotes, backslashes, control bytes and broken UTF-8 through the
// program: each comes out escaped, its broken pieces as U+FFFD, one piece one
// replacement, and every line is one object that a JSON reader takes.
TEST(JsonTitlesTest, ComeOutEscapedAndAsValidUtf8) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    std::string title;
    std::string json;  // between the quotes
  };
  const std::vector<Case> cases = {
      {"A\"B\\C", "A\\\"B\\\\C"},
      {"\x01\x1F\x7F", "\\u0001\\u001f\x7F"},
      {"\tX\x0C", "\\tX\\f"},
      {"\xC3\xA9t\xC3", "\xC3\xA9t" + kReplacement},
      {"\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
      {"\xED\xA0\x80 z", kReplacement + kReplacement + kReplacement + " z"},
      {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
      {"\xF0\x9F\x90 q", kReplacement + " q"},
      {"\xF0\x9F\x90\x9E beetle   ", "\xF0\x9F\x90\x9E beetle"},
  };
  std::string input;
  for (const Case& c : cases) input += c.title + "\n20 5\n8 4 3 2 1\n";
  const ProgramRun run = runProgram(JKSPECIES_BINARY, input, {"--format=json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  std::size_t start = 0;
  for (std::size_t d = 0; d < cases.size(); ++d) {
    const std::size_t end = run.output.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = run.output.substr(start, end - start);
    start = end + 1;
    EXPECT_TRUE(line.starts_with("{\"data_set\":" + std::to_string(d + 1) + ",\"title\":\"" +
                                 cases[d].json + "\",\"S\":20,\"t\":5,"))
        << line;
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
  EXPECT_EQ(start, run.output.size());
}

// Two tables of the same shape: text cells exactly, numbers within 1e-14
// relative (those that pass through the exponential may differ in their last
// bits with another libm).
void expectSameTable(const std::string& actual, const std::string& expected, char delimiter) {
  EXPECT_EQ(actual.substr(0, actual.find('\n')), expected.substr(0, expected.find('\n')));
  const std::vector<Row> got = rowsOf(actual, delimiter);
  const std::vector<Row> want = rowsOf(expected, delimiter);
  ASSERT_EQ(got.size(), want.size()) << actual;
  for (std::size_t r = 0; r < got.size(); ++r) {
    ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r + 1;
    for (std::size_t c = 0; c < got[r].size(); ++c) {
      const std::string& g = got[r][c];
      const std::string& w = want[r][c];
      double gv = 0.0;
      double wv = 0.0;
      const bool numbers =
          std::from_chars(g.data(), g.data() + g.size(), gv).ptr == g.data() + g.size() &&
          std::from_chars(w.data(), w.data() + w.size(), wv).ptr == w.data() + w.size() &&
          !g.empty() && !w.empty();
      if (numbers) {
        EXPECT_LE(std::fabs(gv - wv), 1e-14 * std::fabs(wv)) << "row " << r + 1 << " cell " << c;
      } else {
        EXPECT_EQ(g, w) << "row " << r + 1 << " cell " << c;
      }
    }
  }
}

struct MachineCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::string output;  // a CSV or TSV table
  std::string errors;
  int status;
};

void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.name; }

class MachineOutputTest : public testing::TestWithParam<MachineCase> {};

TEST_P(MachineOutputTest, WritesThisTable) {
  const MachineCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input, c.arguments);
  const char delimiter = c.arguments.front() == "--format=tsv" ? '\t' : ',';
  expectSameTable(run.output, c.output, delimiter);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, c.status);
}

const std::string kSummary =
    "data_set,title,S,t,n,samples,coefficients,f1,f2,selected_order,theta,estimate,se,lower,upper,"
    "chao,chao_se,chao_lower,chao_upper,ace,ace_se,ace_lower,ace_upper,level,alpha,status,message,"
    "warnings\n";
// Chao1 and ACE of the sample: S = 31 seen, f = 20 5 3 2 1, n = 48 individuals.
const std::string kSampleChaoAndAce =
    "62.05769230769231,19.18932767659711,41.18923109167357,125.66663802212952,62.32352941176471,"
    "17.090800049211683,42.51713035738194,116.19166357970491,";
const std::string kSampleRow =
    "SAMPLE,31,5,5,,limit,20,5,3,0.07500549178066256,66.97507139314862,11.345374872365257,"
    "50.67422461887243,96.7817925134736," +
    kSampleChaoAndAce + "0.95,0.05000000074505805,ok,,\n";
const std::string kPairRow =
    "PAIR,35,2,2,,limit,30,5,2,0.049999997868207774,66.2499999467052,8.021066002180532,"
    "54.047768745193736,86.26912814475911,105.6875,38.132373774622266,61.251334037017344,"
    "225.34166603510724,140,54.703747586431405,75.18507859133649,309.3555664558755,0.95,"
    "0.05000000074505805,ok,,\n";
const std::string kSampleInput = "SAMPLE\n31 5\n20 5 3 2 1\n";
const std::string kPairInput = "PAIR\n35 2\n30 5\n";
const std::string kWarning = "jkspecies: warning: data set ";

INSTANTIATE_TEST_SUITE_P(
    Runs, MachineOutputTest,
    testing::Values(
        MachineCase{"NoDataSetsGiveTheHeaderAlone", {"--format=csv"}, "", kSummary, "", 0},
        MachineCase{
            "AComputationFailureIsARowAndTheRunGoesOn",
            {"--format=csv"},
            kSampleInput + "ONE SPECIES\n1 2\n1 0\n" + kPairInput,
            kSummary + "1," + kSampleRow +
                // Chao1: f_1 = 1 leaves nothing unseen; the variance of S of 1
                // individual. ACE: N_rare < 2.
                "2,ONE "
                "SPECIES,1,2,2,,limit,1,0,,,,,,,1,0.31178337784143806,1,2.548697663833485,,,,,"
                "0.95,0.05000000074505805,KO-01,division by zero in the variance of the step "
                "between orders 1 and 2,ACE has no value (fewer than 2 individuals or incidences "
                "in the rare classes (N_rare < 2))\n"
                "3," +
                kPairRow,
            "",
            1},
        MachineCase{"AFailureInTheOrderRows",
                    {"--format=csv", "--orders"},
                    kPairInput + "NEGATIVE\n1000 3\n0 1 -3.5\n",
                    "data_set,title,order,estimate,se,statistic,p,alpha,status,message,warnings\n"
                    "1,PAIR,1,65,7.745966692414834,5.951190357119041,0,0.05000000074505805,ok,,\n"
                    "1,PAIR,2,90,13.416407864998739,0,1,0.05000000074505805,ok,,\n"
                    "2,NEGATIVE,,,,,,0.05000000074505805,LI-03,square root of a negative number "
                    "(-1) in the "
                    "variance of the estimate of order 3,\"f_3 = -3.5 is negative; it enters the "
                    "estimates as given; f_1 = 0: no species was seen only once, so the "
                    "first-order estimate is S itself\"\n",
                    kWarning +
                        "2 \"NEGATIVE\", input line 6: f_3 = -3.5 is negative; it enters "
                        "the estimates as given\n" +
                        kWarning +
                        "2 \"NEGATIVE\", input line 6: f_1 = 0: no species was seen only once, "
                        "so the first-order estimate is S itself\n",
                    1},
        MachineCase{"AnInputFailureEndsTheRunAfterTheRowsBeforeIt",
                    {"--format=csv"},
                    kSampleInput + "TYPO\nx\n" + kPairInput,
                    kSummary + "1," + kSampleRow,
                    "*ERR* IO-07 character \"x\" cannot begin a value on input line 5 (data set 2 "
                    "\"TYPO\")\n",
                    1},
        MachineCase{
            "WarningsNameTheDataSetAndTheLine",
            {"--format=tsv"},
            kPairInput + "LOW S\n30 2 9\n30 5 1\n",
            "data_set\ttitle\tS\tt\tn\tsamples\tcoefficients\tf1\tf2\tselected_order\t"
            "theta\testimate\tse\tlower\tupper\tchao\tchao_se\tchao_lower\tchao_upper\tace\t"
            "ace_se\tace_lower\tace_upper\tlevel\talpha\tstatus\tmessage\twarnings\n"
            "1\tPAIR\t35\t2\t2\t\tlimit\t30\t5\t2\t0.049999997868207774\t66.2499999467052\t"
            "8.021066002180532\t54.047768745193736\t86.26912814475911\t105.6875\t"
            "38.132373774622266\t61.251334037017344\t225.34166603510724\t140\t"
            "54.703747586431405\t75.18507859133649\t309.3555664558755\t0.95\t0."
            "05000000074505805\tok\t\t\n"
            "2\tLOW S\t30\t2\t2\t\tlimit\t30\t5\t2\t0.049999997868207774\t61.2499999467052\t"
            "8.021066002180532\t49.04776874519374\t81.26912814475911\t100.6875\t"
            "38.132373774622266\t56.251334037017344\t220.34166603510724\t135\t"
            "54.656333711792406\t70.2148330322333\t304.1525742793252\t0.95\t0."
            "05000000074505805\tok\t\tthe line holds more values than were asked for; the rest "
            "is ignored; the line holds more values than were asked for; the rest is ignored; "
            "S = 30 is smaller than f_1 + f_2 = 35\n",
            kWarning +
                "2 \"LOW S\", input line 5: the line holds more values than were "
                "asked for; the rest is ignored\n" +
                kWarning +
                "2 \"LOW S\", input line 6: the line holds more values than were "
                "asked for; the rest is ignored\n" +
                kWarning + "2 \"LOW S\", input line 6: S = 30 is smaller than f_1 + f_2 = 35\n",
            0},
        // The rows and the warnings show a title without the blanks and tabs
        // that end it, those before and inside it kept; a blank title is empty.
        MachineCase{"TitlesWithoutTheirEndingBlanks",
                    {"--format=csv"},
                    "  SITE \tA \t \n35 2 1\n30 5\n\t\n35 2\n30 5\n",
                    kSummary + "1,  SITE \tA," + kPairRow.substr(5, kPairRow.size() - 6) +
                        "the line holds more values than were asked for; the rest is ignored\n" +
                        "2,," + kPairRow.substr(5),
                    kWarning +
                        "1 \"  SITE \\tA\", input line 2: the line holds more values than were "
                        "asked for; the rest is ignored\n",
                    0},
        MachineCase{"AlphaMovesTheChosenOrder",
                    {"--format=csv", "--alpha=0.3"},
                    kSampleInput,
                    kSummary +
                        "1,SAMPLE,31,5,5,,limit,20,5,4,0.32635770977148937,82.91629251725787,"
                        "19.08763289906642,56.835390283607296,135.3259420179021," +
                        kSampleChaoAndAce + "0.95,0.3,ok,,\n",
                    "",
                    0},
        MachineCase{"LevelOfTheInterval",
                    {"--format=csv", "--level", "0.9"},
                    kSampleInput,
                    kSummary +
                        "1,SAMPLE,31,5,5,,limit,20,5,3,0.07500549178066256,66.97507139314862,"
                        "11.345374872365257,52.678888958172095,90.69889712702623,"
                        // The interval of each estimator at its level.
                        "62.05769230769231,19.18932767659711,43.188780963059685,110.13672863616347,"
                        "62.32352941176471,17.090800049211683,44.52709790873286,103.53318497652525,"
                        "0.9,0.05000000074505805,ok,,\n",
                    "",
                    0}));

struct TextCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::string output;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextOptionsTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextOptionsTest, WritesExactlyTheseBytes) {
  const TextCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input, c.arguments);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

const std::string kSampleResults = results("     66.9751", "     11.3454");

INSTANTIATE_TEST_SUITE_P(
    Options, TextOptionsTest,
    testing::Values(
        TextCase{"TextIsTheDialogue",
                 {"--format=text"},
                 kSampleInput,
                 kPrompts + kSampleReport + kLastPrompt},
        TextCase{"LevelAddsTheConfidenceLimits",
                 {"--level=0.95"},
                 kSampleInput,
                 kPrompts + kSampleReport +
                     " 95% CONFIDENCE LIMITS       =      50.6742     96.7818\r\n" + kLastPrompt},
        TextCase{"AnotherLevel",
                 {"--level", "0.9"},
                 kSampleInput,
                 kPrompts + kSampleReport +
                     " 90% CONFIDENCE LIMITS       =      52.6789     90.6989\r\n" + kLastPrompt},
        // f0 = 1e-200 squares to 0: the interval's ratio is taken as
        // (se / f0)^2 = 2e200, and the report ends cleanly.
        TextCase{"AFewUnseenBelowTheSquaresRangeHaveTheirLimits",
                 {"--level=0.95"},
                 "TINY\n0 1\n1E-200\n",
                 kPrompts + titleBlock("TINY") +
                     "    1     0.      0.0000    0.0000    1.0000\r\n" +
                     results("      0.0000", "      0.0000") +
                     " 95% CONFIDENCE LIMITS       =       0.0000      0.0000\r\n" + kLastPrompt},
        TextCase{"AlphaChangesTheResultLines",
                 {"--alpha=0.3"},
                 kSampleInput,
                 kPrompts + kSampleReport.substr(0, kSampleReport.size() - kSampleResults.size()) +
                     results("     82.9163", "     19.0876") + kLastPrompt},
        TextCase{"NoWarningsInTheDialogue",
                 {},
                 "LOW S\n30 2 9\n30 5 1\n",
                 kPrompts + titleBlock("LOW S") +
                     "    1    60.      7.7460    6.5305    0.0000\r\n"
                     "    2    85.     13.4164    0.0000    1.0000\r\n" +
                     results("     61.2500", "      8.0211") + kLastPrompt}));

// Five data sets of three lines each: computed ones, a warning, a failure
// with a hint, a failure of the range, a title that CSV quotes.
const std::string kMixedBlock =
    "OK ONE\n31 5\n20 5 3 2 1\n"
    "HALF\n40 3\n20.5 9 4\n"
    "ONCE EACH\n5 2\n5 0\n"
    "BIG\n1.797693134862315E308 1\n1.797693134862315E308\n"
    "QUOTE, \"X\"\n12 2\n6 3\n";
constexpr int kBlockDataSets = 5;
constexpr int kBlockLines = 15;
// Many times more data sets than a batch of the threads that estimate them.
constexpr int kRepeats = 700;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Where a number stands in a line: after `marker`, at the line's start only
// or anywhere.
struct NumberMark {
  std::string_view marker;
  bool atStart;
};

const NumberMark kCsvRow{"", true};
const NumberMark kJsonRow{"{\"data_set\":", true};
const NumberMark kMessage{": data set ", false};
const NumberMark kInputLine{"input line ", false};

struct Digits {
  std::size_t start;
  std::size_t end;
};

// The first number of `mark` in `line` from `from` on.
std::optional<Digits> numberIn(std::string_view line, const NumberMark& mark,
                               std::size_t from = 0) {
  const std::size_t at = mark.atStart
                             ? (from == 0 && line.starts_with(mark.marker) ? 0 : std::string::npos)
                             : line.find(mark.marker, from);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + mark.marker.size();
  std::size_t end = start;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == start) return std::nullopt;
  return Digits{start, end};
}

long valueOf(std::string_view line, const Digits& digits) {
  return std::stol(std::string(line.substr(digits.start, digits.end - digits.start)));
}

// `line` with every number of `mark` raised by `by`.
std::string renumbered(const std::string& line, const NumberMark& mark, long by) {
  std::string out;
  std::size_t at = 0;
  while (const std::optional<Digits> digits = numberIn(line, mark, at)) {
    out += line.substr(at, digits->start - at) + std::to_string(valueOf(line, *digits) + by);
    at = digits->end;
  }
  return out + line.substr(at);
}

// The output of the block repeated: every row and message of the block's
// own, renumbered for the data set and input line it is in the repeat.
std::string repeated(const std::string& block, const NumberMark& dataSet, bool header) {
  const std::vector<std::string> lines = linesOf(block);
  std::string all = header && !lines.empty() ? lines.front() : "";
  for (long r = 0; r < kRepeats; ++r) {
    for (std::size_t i = header ? 1 : 0; i < lines.size(); ++i) {
      all += renumbered(renumbered(lines[i], dataSet, r * kBlockDataSets), kInputLine,
                        r * kBlockLines);
    }
  }
  return all;
}

class ManyDataSetsTest : public testing::TestWithParam<std::vector<std::string>> {};

// Thousands of data sets, estimated on several threads, come out as the
// block's five do alone, which are estimated as they are read.
TEST_P(ManyDataSetsTest, AreTheRowsOfEachAloneInInputOrder) {
  const std::vector<std::string>& arguments = GetParam();
  const bool json = arguments.front() == "--format=json";
  const ProgramRun block = runProgram(JKSPECIES_BINARY, kMixedBlock, arguments);
  ASSERT_EQ(block.status, 1);
  ASSERT_NE(block.errors, "");
  std::string input;
  for (int r = 0; r < kRepeats; ++r) input += kMixedBlock;
  const ProgramRun all = runProgram(JKSPECIES_BINARY, input, arguments);
  EXPECT_EQ(all.status, 1);
  const NumberMark& row = json ? kJsonRow : kCsvRow;
  EXPECT_EQ(all.output, repeated(block.output, row, !json));
  EXPECT_EQ(all.errors, repeated(block.errors, kMessage, false));

  // With both streams in one pipe: the messages of a data set come before
  // any row after it, and neither cuts a line of the other.
  const ProgramRun together =
      runProgram(JKSPECIES_BINARY, input, arguments, ErrorStream::kWithOutput);
  EXPECT_EQ(together.status, 1);
  std::string rows;
  long lastRow = 0;
  for (const std::string& line : linesOf(together.output)) {
    if (line.starts_with("jkspecies: ")) {
      const std::optional<Digits> dataSet = numberIn(line, kMessage);
      ASSERT_TRUE(dataSet) << line;
      ASSERT_LE(lastRow, valueOf(line, *dataSet)) << line;
    } else {
      if (const std::optional<Digits> number = numberIn(line, row)) {
        lastRow = valueOf(line, *number);
      }
      rows += line;
    }
  }
  EXPECT_EQ(rows, all.output);
}

INSTANTIATE_TEST_SUITE_P(Formats, ManyDataSetsTest,
                         testing::Values(std::vector<std::string>{"--format=csv"},
                                         std::vector<std::string>{"--format=tsv", "--orders"},
                                         std::vector<std::string>{"--format=csv", "--orders"},
                                         std::vector<std::string>{"--format=json"}));

TEST(FileArgumentTest, ReadsTheFileAsIfItWerePipedIn) {
  const std::filesystem::path batch = kExamples / "batch.txt";
  const ProgramRun piped = runProgram(JKSPECIES_BINARY, readFile(batch));
  const ProgramRun named = runProgram(JKSPECIES_BINARY, "ignored\n", {batch.string()});
  EXPECT_EQ(named.output, piped.output);
  EXPECT_EQ(named.output, readFile(kExamples / "batch.out"));
  EXPECT_EQ(named.errors, "");
  EXPECT_EQ(named.status, 0);
  const ProgramRun csv = runProgram(JKSPECIES_BINARY, "", {batch.string(), "--format=csv"});
  EXPECT_EQ(csv.output, runProgram(JKSPECIES_BINARY, readFile(batch), {"--format=csv"}).output);
}

}  // namespace
}  // namespace jkspecies
