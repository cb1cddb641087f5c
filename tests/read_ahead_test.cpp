// The dialogue read from a regular file, which the program reads ahead of the
// estimates, against the same bytes through a pipe, which it reads in turn:
// standard output, standard error and the status are the same in every format,
// for good input and for input that fails anywhere in a long run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;
using namespace std::string_literals;

const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

// `count` data sets numbered from `first`, each of its own: some answers
// leave values out, which keep those of the data set before ("," and "/"),
// some hold a value more than asked for, some a negative frequency.
std::string dataSets(int count, int first = 1) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    const int t = 2 + i % 6;
    text += "PLOT " + std::to_string(i) + "\n" + std::to_string(30 + i % 17) + " " +
            std::to_string(t) + "\n";
    if (i % 7 == 0) {
      text += std::to_string(15 + i % 5) + " 4 /\n";
    } else if (i % 5 == 0) {
      text += ",3 /\n";
    } else {
      for (int j = 1; j <= t; ++j) text += std::to_string(j == 1 ? 12 + i % 9 : t - j + 1) + " ";
      if (i % 11 == 0) text += "9";
      if (i % 13 == 0) text += "-1";
      text += "\n";
    }
  }
  return text;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The data sets above are sound: every one gives its results.
TEST(ReadAheadInputTest, DataSetsAreSound) {
  const ProgramRun run = runProgram(JKSPECIES_BINARY, dataSets(1000), {"--format=csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1001);
  EXPECT_NE(run.output.find("\n1000,PLOT 1000,"), std::string::npos);
}

struct InputCase {
  std::string name;
  std::string input;
  std::string shows;  // a text that the run writes, on either stream
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

const InputCase kInputs[] = {
    {"WorkedExamples", readFile(kExamples / "worked_examples.txt"), "SAMPLE"},
    {"Batch", readFile(kExamples / "batch.txt"), "POND MARGIN"},
    {"FreeForm", readFile(kExamples / "free_form.txt"), "REPEAT COUNTS"},
    {"Typo", readFile(kExamples / "typo.txt"), "IO-07"},
    {"Empty", "", ""},
    {"ManyDataSets", dataSets(1000), "PLOT 1000"},
    {"NoLineEndAtTheEnd", dataSets(200) + "LAST\n31 5\n20 5 3 2 1", "LAST"},
    {"EndOfInputInADataSet", dataSets(300) + "CUT\n31 5\n20 5", "IO-09"},
    {"EndOfInputAfterATitle", dataSets(64) + "CUT\n", "IO-09"},
    {"DivisionByZeroInTheMiddle", dataSets(150) + "PLOT Z\n1 2\n1 0\n" + dataSets(150, 151),
     "KO-01"},
    // Past several reads of a pipe and many batches of the threads that
    // estimate.
    {"DivisionByZeroFarIn", dataSets(6000) + "PLOT Z\n1 2\n1 0\n" + dataSets(100, 6002), "PLOT Z"},
    {"LineTooLongInTheMiddle",
     dataSets(130) + "LONG\n" + std::string(1030, '1') + "\n" + dataSets(10, 131), "IO-07"},
    {"NulByteInTheMiddle", dataSets(70) + "NUL\n31 5\n20 \0 3 2 1\n"s + dataSets(10, 71), "IO-"},
    {"HighBytesInATitle", dataSets(65) + "\xC3\xA9t\xE9\xFF\n31 5\n20 5 3 2 1\n" + dataSets(3, 66),
     "PLOT 68"},
    {"TooManyClassesInTheMiddle", dataSets(100) + "WIDE\n31 51\n" + dataSets(5, 101), "DS-01"},
    {"EmptyTitleLine", dataSets(65) + "\n" + dataSets(3, 66), "empty title line"},
    {"EndMarkerInTheMiddle", dataSets(80) + "\x1A" + dataSets(5, 81), "PLOT 80"},
    {"LooksLikeATable", "site,a,b\nx,1,2\n", "looks like the header of a table"},
    {"Utf16Mark", "\xFF\xFESAMPLE\n31 5\n20 5 3 2 1\n", "UTF-16"},
};

const std::vector<std::string> kOptions[] = {
    {},
    {"--format=csv"},
    {"--format=json"},
    {"--format=csv", "--orders"},
    {"--format=tsv"},
    {"--level=0.9"},
    {"--samples=8"},
    {"--samples=8", "--format=json"},
};

// The report's failure ends it with one diagnostic naming its data set once,
// whether the failure is met while the data sets after it are read (from a
// pipe, the results held are written before each read) or not.
TEST(ReadAheadInputTest, AReportsFailureFarInIsNamedOnce) {
  const std::string input = dataSets(3000) + "PLOT Z\n1 2\n1 0\n" + dataSets(3000, 3002);
  const std::string last =
      "*ERR* KO-01 division by zero in the variance of the step between orders 1 and 2 (data "
      "set 3001 \"PLOT Z\")\r\n";
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from a file" : "through a pipe");
    const ProgramRun run = fromFile ? runProgramOnFile(JKSPECIES_BINARY, input, {})
                                    : runProgram(JKSPECIES_BINARY, input, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.output.ends_with(last)) << run.output.substr(run.output.size() - 200);
    EXPECT_EQ(run.output.find("PLOT 3002"), std::string::npos);
  }
}

class ReadAheadTest
    : public testing::TestWithParam<std::tuple<InputCase, std::vector<std::string>>> {};

TEST_P(ReadAheadTest, FileGivesWhatAPipeGives) {
  const auto& [c, options] = GetParam();
  const ProgramRun piped = runProgram(JKSPECIES_BINARY, c.input, options);
  const ProgramRun fromFile = runProgramOnFile(JKSPECIES_BINARY, c.input, options);
  EXPECT_EQ(fromFile.output, piped.output);
  EXPECT_EQ(fromFile.errors, piped.errors);
  EXPECT_EQ(fromFile.status, piped.status);
  EXPECT_NE((fromFile.output + fromFile.errors).find(c.shows), std::string::npos);
  // The report's prompts come out whatever the input.
  if (options.empty()) {
    EXPECT_TRUE(fromFile.output.starts_with(" \r\nTITLE:\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadAheadTest,
                         testing::Combine(testing::ValuesIn(kInputs), testing::ValuesIn(kOptions)),
                         [](const auto& test) {
                           std::string name = std::get<0>(test.param).name;
                           for (const std::string& option : std::get<1>(test.param)) {
                             for (const char c : option) {
                               if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                           }
                           return name;
                         });

// Files named on the command line are read ahead too, one after the other,
// as one stream of data sets: what they give is what their bytes give on
// standard input in one (but for the input lines that warnings name, which
// each file counts from 1).
TEST(ReadAheadFilesTest, GiveWhatTheirBytesGiveInOne) {
  const std::string first = dataSets(100);
  const std::string second = dataSets(100, 101);
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  const std::filesystem::path firstPath =
      directory / ("jkspecies-first-" + std::to_string(getpid()));
  const std::filesystem::path secondPath =
      directory / ("jkspecies-second-" + std::to_string(getpid()));
  writeFile(firstPath, first);
  writeFile(secondPath, second);
  for (const std::vector<std::string>& options : kOptions) {
    std::vector<std::string> arguments = options;
    arguments.push_back(firstPath.string());
    arguments.push_back(secondPath.string());
    const ProgramRun files = runProgram(JKSPECIES_BINARY, "", arguments);
    const ProgramRun inOne = runProgram(JKSPECIES_BINARY, first + second, options);
    EXPECT_EQ(files.output, inOne.output) << testing::PrintToString(options);
    EXPECT_EQ(files.status, inOne.status) << testing::PrintToString(options);
  }
  std::filesystem::remove(firstPath);
  std::filesystem::remove(secondPath);
}

// With -o FILE the prompts stay on standard output and the report goes to
// FILE: both as through a pipe, for a run that ends well and one that fails.
TEST(ReadAheadOutputFileTest, PromptsAndReportAsThroughAPipe) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("jkspecies-read-ahead-" + std::to_string(getpid()));
  for (const InputCase& c : kInputs) {
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"--format=csv"}}) {
      std::vector<std::string> arguments = format;
      arguments.insert(arguments.end(), {"-o", out.string()});
      const ProgramRun piped = runProgram(JKSPECIES_BINARY, c.input, arguments);
      const std::string pipedFile = readFile(out);
      const ProgramRun fromFile = runProgramOnFile(JKSPECIES_BINARY, c.input, arguments);
      EXPECT_EQ(readFile(out), pipedFile) << c.name;
      EXPECT_EQ(fromFile.output, piped.output) << c.name;
      EXPECT_EQ(fromFile.errors, piped.errors) << c.name;
      EXPECT_EQ(fromFile.status, piped.status) << c.name;
    }
  }
  std::filesystem::remove(out);
}

}  // namespace
}  // namespace jkspecies
