// -o FILE and --output=FILE on the real binary: the results go to FILE,
// created or emptied first, and nothing of them to standard output; the
// dialogue's prompts stay on standard output while the report and its
// diagnostic go to FILE; a FILE that cannot be opened, or that is the input,
// is a diagnostic with status 1 and leaves everything as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dialogue_text.h"
#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

// One complete data set in three lines: the title, S = 31 with t = 5, and the five frequencies.
const std::string kSampleInput = "SAMPLE\n31 5\n20 5 3 2 1\n";

// Gives each test a new directory of its own, removed with its contents afterwards, so files left
// by one test cannot affect another.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "jkspecies-output-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // name is taken only after the call has succeeded.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string path(const std::string& name) const { return (directory_ / name).string(); }

  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the program is started.
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path directory_;
};

// Three spellings of the option must give the same file: a separate argument, the long form with
// an equals sign, and the name joined to -o. From the second round on, the file starts with the
// results of the round before, so appending to it would show as well.
TEST_F(OutputFileTest, TheRowsGoToTheFileAndNothingToStandardOutput) {
  const std::string out = path("results.csv");
  write(out, std::string(100000, 'x'));  // longer than the results: emptied first
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--format=csv", "-o", out},
        std::vector<std::string>{"--output=" + out, "--format=csv"},
        std::vector<std::string>{"--format=csv", "-o" + out}}) {
    const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(readFile(out), runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=csv"}).output);
  }
}

// A lone dash must give the same bytes as no -o at all.
TEST_F(OutputFileTest, DashIsStandardOutput) {
  const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=json", "-o", "-"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=json"}).output);
}

TEST_F(OutputFileTest, TheReportGoesToTheFileAndThePromptsStay) {
  const std::string out = path("report.txt");
  const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput, {"-o", out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kPrompts + kLastPrompt);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(out), kSampleReport);
}

TEST_F(OutputFileTest, TheReportsDiagnosticGoesWithTheReport) {
  const std::string out = path("report.txt");
  const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput + "TYPO\nx\n", {"-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, kPrompts + kUpToCounts);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(out), kSampleReport +
                               "*ERR* IO-07 character \"x\" cannot begin a value on input line 5 "
                               "(data set 2 \"TYPO\")\r\n");
}

// With a machine format the same failure goes to standard error with a plain line feed, and the
// file holds just the rows of the good data set, as if the second had not been there.
TEST_F(OutputFileTest, MachineDiagnosticsStayOnStandardError) {
  const std::string out = path("results.tsv");
  const ProgramRun run =
      runProgram(JKSPECIES_BINARY, kSampleInput + "TYPO\nx\n", {"--format=tsv", "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "*ERR* IO-07 character \"x\" cannot begin a value on input line 5 (data set 2 "
            "\"TYPO\")\n");
  EXPECT_EQ(readFile(out), runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=tsv"}).output);
}

// Two causes, a missing directory and a name that is itself a directory, each reported with the
// system's own message.
TEST_F(OutputFileTest, AFileThatCannotBeOpenedIsADiagnostic) {
  const std::string out = path("no such directory/results.csv");
  const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=csv", "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "jkspecies: cannot open \"" + out + "\" for writing: No such file or directory\n");
  const ProgramRun directory =
      runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=csv", "-o", directory_.string()});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.errors,
            "jkspecies: cannot open \"" + directory_.string() + "\" for writing: Is a directory\n");
}

// The name holds a real escape byte, which must appear in the message as the four characters \x1B
// so that a terminal does not act on it. The directory part does not exist, which is what makes
// the open fail.
TEST_F(OutputFileTest, ControlBytesInTheNameAreEscaped) {
  const std::string out = path("a\x1B[31m/b");
  const ProgramRun run = runProgram(JKSPECIES_BINARY, kSampleInput, {"-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "jkspecies: cannot open \"" + path("a\\x1B[31m/b") +
                            "\" for writing: No such file or directory\n");
}

// Run through the shell so that the input can also be a redirection. In that case the program is
// given no input name, so comparing names could not tell that both are one file.
TEST_F(OutputFileTest, TheInputItselfIsRefusedAndKept) {
  const std::string data = path("data.txt");
  write(data, kSampleInput);
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "redirected");
    const std::string command = "'" JKSPECIES_BINARY "' --format=csv -o '" + data + "' " +
                                (named ? "'" + data + "'" : "< '" + data + "'") + " 2> '" +
                                path("errors") + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    // The refusal has to come before the file is emptied, or the data would already be lost when
    // the message appears.
    EXPECT_EQ(readFile(data), kSampleInput);
    EXPECT_EQ(readFile(path("errors")),
              "jkspecies: cannot open \"" + data +
                  "\" for writing: it is the input, which it would erase\n");
  }
}

// The input must be opened before the output is emptied, so that a mistyped input name does not
// cost the results of an earlier run.
TEST_F(OutputFileTest, AnInputThatCannotBeOpenedLeavesTheFileAlone) {
  const std::string out = path("kept.csv");
  write(out, "kept\n");
  const ProgramRun run =
      runProgram(JKSPECIES_BINARY, "", {"--format=csv", "-o", out, path("missing.txt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "jkspecies: \"" + path("missing.txt") + "\": No such file or directory\n");
  EXPECT_EQ(readFile(out), "kept\n");
}

// On Linux /dev/full opens normally and fails each write for lack of space, so this reaches the
// failure of writing, with its own diagnostic, and not that of opening.
TEST_F(OutputFileTest, AFullDeviceIsNamed) {
  const ProgramRun run =
      runProgram(JKSPECIES_BINARY, kSampleInput, {"--format=csv", "-o", "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "*ERR* IO-09 cannot write \"/dev/full\": No space left on device\n");
}

}  // namespace
}  // namespace jkspecies
