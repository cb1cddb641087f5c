// Tables on the real binary: every format gives for a table what it gives for
// the same S, t and frequencies typed into the dialogue (the report without
// its prompts), but for the number of samples of an incidence table's data
// set, which only the table knows; and a bad table ends the run as a bad
// answer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

std::vector<std::vector<std::string>> cellsOf(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells(1);
    for (const char c : line) {
      if (c == ',') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

long count(const std::string& cell) { return cell.empty() ? 0 : std::stol(cell); }

// The dialogue's answers for one data set: title, "S t", the frequencies.
std::string answers(const std::string& title, const std::vector<long>& classes) {
  long S = 0;
  for (std::size_t i = 1; i < classes.size(); ++i) S += classes[i];
  std::string text =
      title + "\n" + std::to_string(S) + " " + std::to_string(classes.size() - 1) + "\n";
  for (std::size_t i = 1; i < classes.size(); ++i) text += std::to_string(classes[i]) + " ";
  return text + "\n";
}

// What a table of samples (rows) by species holds, per value of the group
// column, worked out here independently of the program: per species the
// number of samples where it is present, then how many species are present
// in exactly i samples. `samples` gets the number of samples of each group.
std::string incidenceAnswers(const std::string& table, std::size_t groupColumn,
                             std::vector<std::string>* samplesOfGroups = nullptr) {
  const auto rows = cellsOf(table);
  std::vector<std::string> groups;
  std::map<std::string, std::vector<long>> presence;
  std::map<std::string, long> samples;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string& group = rows[r][groupColumn];
    if (!presence.count(group)) {
      groups.push_back(group);
      presence[group].assign(rows[0].size(), 0);
    }
    ++samples[group];
    for (std::size_t c = 1; c < rows[r].size(); ++c) {
      if (c != groupColumn && count(rows[r][c]) > 0) ++presence[group][c];
    }
  }
  std::string text;
  for (const std::string& group : groups) {
    std::vector<long> classes(static_cast<std::size_t>(samples[group]) + 1, 0);
    for (const long found : presence[group]) {
      if (found > 0) ++classes[static_cast<std::size_t>(found)];
    }
    text += answers(group, classes);
    if (samplesOfGroups) samplesOfGroups->push_back(std::to_string(samples[group]));
  }
  return text;
}

// The same for a table of sites by species counts: one data set per site.
std::string abundanceAnswers(const std::string& table) {
  std::string text;
  const auto rows = cellsOf(table);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    long largest = 0;
    for (std::size_t c = 1; c < rows[r].size(); ++c) largest = std::max(largest, count(rows[r][c]));
    std::vector<long> classes(static_cast<std::size_t>(largest) + 1, 0);
    for (std::size_t c = 1; c < rows[r].size(); ++c) {
      if (count(rows[r][c]) > 0) ++classes[static_cast<std::size_t>(count(rows[r][c]))];
    }
    text += answers(rows[r][0], classes);
  }
  return text;
}

std::string transposed(const std::string& table) {
  const auto rows = cellsOf(table);
  std::string text;
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    for (std::size_t r = 0; r < rows.size(); ++r) text += (r ? "," : "") + rows[r][c];
    text += "\n";
  }
  return text;
}

// The dialogue's report without its prompts.
std::string withoutPrompts(std::string output) {
  for (const std::string prompt :
       {" \r\nTITLE:\r\n", "INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n",
        "INPUT FREQUENCIES:\r\n"}) {
    for (std::size_t at = output.find(prompt); at != std::string::npos; at = output.find(prompt)) {
      output.erase(at, prompt.size());
    }
  }
  return output;
}

struct TableCase {
  std::string name;
  std::string table;
  std::vector<std::string> options;       // how to read the table
  std::string answers;                    // the same data sets as dialogue answers
  std::vector<std::string> samples = {};  // of each data set; none for abundance
};

// The samples of each data set in a CSV or TSV summary or in JSON Lines, in
// order, and the output with them left out, as the dialogue writes it (no
// title here holds a delimiter or a quote).
std::vector<std::string> takeSamples(std::string& output, const std::string& format) {
  std::vector<std::string> samples;
  if (format == "--format=json") {
    const std::string key = "\"samples\":";
    for (std::size_t at = output.find(key); at != std::string::npos;
         at = output.find(key, at + 1)) {
      const std::size_t value = at + key.size();
      const std::size_t end = output.find(',', value);
      const std::string shown = output.substr(value, end - value);
      if (shown != "null") samples.push_back(shown);
      output.replace(value, end - value, "null");
    }
    return samples;
  }
  const char delimiter = format == "--format=tsv" ? '\t' : ',';
  std::size_t line = output.find('\n') + 1;  // after the header
  while (line < output.size()) {
    std::size_t cell = line;
    for (int column = 0; column < 5; ++column) cell = output.find(delimiter, cell) + 1;
    const std::size_t end = output.find(delimiter, cell);
    if (end > cell) samples.push_back(output.substr(cell, end - cell));
    output.erase(cell, end - cell);
    line = output.find('\n', line) + 1;
  }
  return samples;
}

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

std::vector<TableCase> tableCases() {
  const std::string beetles = readFile(kExamples / "beetles.csv");
  const std::string birds = readFile(kExamples / "birds.csv");
  std::vector<std::string> beetleSamples;
  const std::string beetleAnswers = incidenceAnswers(beetles, 1, &beetleSamples);
  return {
      {"IncidenceByGroup",
       beetles,
       {"--input=incidence", "--group=site"},
       beetleAnswers,
       beetleSamples},
      {"IncidenceTransposed",
       transposed(beetles.substr(0, beetles.find('\n') + 1) +
                  beetles.substr(beetles.find('\n') + 1)),
       {"--input=incidence", "--transpose", "--group=site"},
       beetleAnswers,
       beetleSamples},
      {"Abundance", birds, {"--input=abundance"}, abundanceAnswers(birds)},
      {"AbundanceTransposed",
       transposed(birds),
       {"--input=abundance", "--transpose"},
       abundanceAnswers(birds)},
  };
}

class TableFormatTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableFormatTest, EveryFormatGivesWhatTheDialogueGivesForTheSameCounts) {
  const TableCase& c = GetParam();
  for (const std::string format :
       {"--format=text", "--format=csv", "--format=tsv", "--format=json"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(format);
    const ProgramRun table = runProgram(JKSPECIES_BINARY, c.table, arguments);
    const ProgramRun dialogue = runProgram(JKSPECIES_BINARY, c.answers, {format});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(dialogue.status, 0);
    ASSERT_FALSE(table.output.empty());
    if (format == "--format=text") {
      EXPECT_EQ(table.output, withoutPrompts(dialogue.output));
    } else {
      std::string shown = table.output;
      EXPECT_EQ(takeSamples(shown, format), c.samples);
      EXPECT_EQ(shown, dialogue.output);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TableFormatTest, testing::ValuesIn(tableCases()));

struct FailureCase {
  std::string name;
  std::string table;
  std::vector<std::string> arguments;
  std::string output;  // the start of standard output, the whole when it ends in a line feed
  std::string errors;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class TableFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(TableFailureTest, EndsTheRunWithOneDiagnostic) {
  const FailureCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.table, c.arguments);
  if (c.output.empty() || c.output.back() == '\n') {
    EXPECT_EQ(run.output, c.output);
  } else {
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'),
              std::count(c.output.begin(), c.output.end(), '\n') + 1);
  }
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, 1);
}

const std::string kSummary =
    "data_set,title,S,t,n,samples,f1,f2,selected_order,theta,estimate,se,lower,upper,level,alpha,"
    "status,message\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, TableFailureTest,
    testing::Values(
        FailureCase{"BadCellAfterAGoodRow",
                    "site,a,b,c\nA,1,1,2\nB,1,NA,0\nC,1,1,1\n",
                    {"--input=abundance", "--format=csv"},
                    // S = 3, f = 2 1: N_1 = 5 with a standard error of 2 is chosen.
                    kSummary + "1,A,3,2,2,,2,1,1,,5,2,",
                    "*ERR* TB-01 cell \"NA\" in column \"b\" is not a whole number of at least 0 "
                    "on input line 3\r\n"},
        FailureCase{"BadCellInTheReport",
                    "sample,a,b\n1,1,-1\n",
                    {"--input=incidence"},
                    "*ERR* TB-01 cell \"-1\" in column \"b\" is not a whole number of at least 0 "
                    "on input line 2\r\n",
                    ""},
        FailureCase{"NoSuchGroupColumn",
                    "sample,a,b\n1,1,0\n",
                    {"--input=incidence", "--group=site", "--format=json"},
                    "",
                    "*ERR* TB-02 no column \"site\" in the header on input line 1\r\n"}));

TEST(TableTitleTest, AnUngroupedIncidenceTableIsTitledWithItsInput) {
  // Counts read as presence: 15 species seen at 3 sites.
  const std::filesystem::path birds = kExamples / "birds.csv";
  const ProgramRun named =
      runProgram(JKSPECIES_BINARY, "", {"--input=incidence", "--format=csv", birds.string()});
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.output.find("\n1," + birds.string() + ",15,3,3,3,"), std::string::npos)
      << named.output;
  const ProgramRun piped =
      runProgram(JKSPECIES_BINARY, "sample,a\n1,1\n", {"--input=incidence", "--format=csv"});
  EXPECT_NE(piped.output.find("\n1,standard input,1,1,1,1,1,,"), std::string::npos) << piped.output;
}

TEST(TableSizeTest, MoreThanFiftySamplesGiveFiftyClasses) {
  std::string table = "sample,everywhere,once\n";
  for (int i = 1; i <= 60; ++i) table += std::to_string(i) + ",1," + (i == 1 ? "1" : "0") + "\n";
  const ProgramRun run =
      runProgram(JKSPECIES_BINARY, table, {"--input=incidence", "--format=json"});
  EXPECT_EQ(run.status, 0);
  // The samples are all 60 of them.
  EXPECT_NE(run.output.find("\"S\":2,\"t\":50,\"n\":50,\"samples\":60,"), std::string::npos)
      << run.output;
  // The species in all 60 samples counts in S only: f_1 = 1, so N_1 = 3.
  EXPECT_NE(run.output.find("{\"order\":1,\"estimate\":3,"), std::string::npos);
}

}  // namespace
}  // namespace jkspecies
