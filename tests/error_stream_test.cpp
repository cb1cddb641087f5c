// The warnings on standard error as the real binary writes them, gathered in
// a buffer: those of a data set out before any output of the next (standard
// output and error on one pipe, across a buffer of the results), out before
// the program waits for more input, and a standard error that fails or is
// closed changes neither the results nor the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console_io/record_writer.h"
#include "support/program_runner.h"

extern char** environ;

namespace jkspecies {
namespace {

using namespace testing_support;

constexpr std::string_view kWarningStart = "jkspecies: warning: data set ";

// `count` data sets of the dialogue: most with a fractional f_1, every fifth
// with a negative f_2 too, every third sound.
std::string dialogueInput(int count) {
  std::string input;
  for (int i = 1; i <= count; ++i) {
    input += "SITE " + std::to_string(i) + "\n40 4\n";
    const std::string f1 = i % 3 == 0 ? "20" : "20.5";
    const std::string f2 = i % 5 == 0 ? "-1" : "6";
    input += f1 + " " + f2 + " 3 1\n";
  }
  return input;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

// The data set a line is about: a warning's, or a row's first number (CSV,
// TSV, JSON Lines); 0 for a header.
std::int64_t dataSetOf(std::string_view line) {
  if (line.starts_with(kWarningStart)) line.remove_prefix(kWarningStart.size());
  if (line.starts_with("{\"data_set\":"))
    line.remove_prefix(std::string_view("{\"data_set\":").size());
  std::int64_t number = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

struct OrderCase {
  std::string name;
  std::vector<std::string> arguments;
  int dataSets;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class WarningOrderTest : public testing::TestWithParam<OrderCase> {};

// With both streams on one pipe, every warning of data set N comes before any
// row of data set N + 1, and the lines are those of the two streams apart.
TEST_P(WarningOrderTest, WarningsOfADataSetComeBeforeTheRowsOfTheNext) {
  const OrderCase& c = GetParam();
  const std::string input = dialogueInput(c.dataSets);
  const ProgramRun apart = runProgram(JKSPECIES_BINARY, input, c.arguments);
  const ProgramRun together =
      runProgram(JKSPECIES_BINARY, input, c.arguments, ErrorStream::kWithOutput);
  ASSERT_EQ(apart.status, 0);
  ASSERT_EQ(together.status, 0);
  // Past a buffer of the results: the rows go out in more than one piece.
  ASSERT_GT(apart.output.size(), RecordWriter::kBufferSize);
  std::vector<std::string> rows;
  std::vector<std::string> warnings;
  std::int64_t lastRow = 0;
  for (const std::string& line : linesOf(together.output)) {
    const std::int64_t number = dataSetOf(line);
    if (line.starts_with(kWarningStart)) {
      EXPECT_LE(lastRow, number) << "a row of data set " << lastRow << " before " << line;
      warnings.push_back(line);
    } else {
      lastRow = std::max(lastRow, number);
      rows.push_back(line);
    }
  }
  EXPECT_EQ(rows, linesOf(apart.output));
  EXPECT_EQ(warnings, linesOf(apart.errors));
  EXPECT_GT(warnings.size(), static_cast<std::size_t>(c.dataSets / 2));
}

INSTANTIATE_TEST_SUITE_P(Formats, WarningOrderTest,
                         testing::Values(OrderCase{"Csv", {"--format=csv"}, 2500},
                                         OrderCase{"Json", {"--format=json"}, 700},
                                         OrderCase{"TsvOrders", {"--format=tsv", "--orders"}, 900}),
                         testing::PrintToStringParamName());

struct FailingCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
};

void PrintTo(const FailingCase& c, std::ostream* out) { *out << c.name; }

class FailingErrorStreamTest : public testing::TestWithParam<FailingCase> {};

TEST_P(FailingErrorStreamTest, ChangesNeitherTheOutputNorTheStatus) {
  const FailingCase& c = GetParam();
  const ProgramRun shown = runProgram(JKSPECIES_BINARY, c.input, c.arguments);
  // Something is written to the error stream, or there is nothing to test.
  ASSERT_FALSE(shown.errors.empty());
  for (const ErrorStream errors : {ErrorStream::kFull, ErrorStream::kClosed}) {
    const ProgramRun failing = runProgram(JKSPECIES_BINARY, c.input, c.arguments, errors);
    EXPECT_EQ(failing.output, shown.output);
    EXPECT_EQ(failing.status, shown.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailingErrorStreamTest,
    testing::Values(
        FailingCase{"CsvWarnings", {"--format=csv"}, dialogueInput(300)},
        // A computation that fails (every species seen once) and its hint:
        // status 1.
        FailingCase{
            "CsvFailureAndHint", {"--format=csv"}, "ONCE\n3 2\n3 0\nSITE 2\n40 4\n20.5 6 3 1\n"},
        // A diagnostic that ends the run, after warnings.
        FailingCase{"JsonDiagnostic", {"--format=json"}, dialogueInput(40) + "LAST\n3 x\n"},
        // The report: hints only, the diagnostic on standard output.
        FailingCase{"ReportHintAndDiagnostic", {}, "ONCE\n3 2\n3 0\n"},
        FailingCase{
            "AbundanceTable", {"--input=abundance", "--format=csv"}, "site,a,b\nX,2,2\nY,1,3\n"}),
    testing::PrintToStringParamName());

// What the program has written to standard error once it waits for more
// input: `input` is written to it, standard input kept open, and standard
// error read until `expected` bytes have come or 20 s have passed.
std::string errorsWhileWaiting(const std::vector<std::string>& arguments, const std::string& input,
                               std::size_t expected) {
  int in[2];
  int out[2];
  int err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(JKSPECIES_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, JKSPECIES_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start the program";
    return "";
  }
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  std::string seen;
  std::array<char, 4096> buffer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.size() < expected && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{err[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    const ssize_t count = read(err[0], buffer.data(), buffer.size());
    if (count <= 0) break;
    seen.append(buffer.data(), static_cast<std::size_t>(count));
  }
  // The input ends; the rest of both outputs is thrown away.
  close(in[1]);
  while (read(out[0], buffer.data(), buffer.size()) > 0) {
  }
  while (read(err[0], buffer.data(), buffer.size()) > 0) {
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seen;
}

struct WaitingCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::string warning;
};

void PrintTo(const WaitingCase& c, std::ostream* out) { *out << c.name; }

class WarningsBeforeWaitingTest : public testing::TestWithParam<WaitingCase> {};

TEST_P(WarningsBeforeWaitingTest, AreOutBeforeTheProgramWaitsForInput) {
  const WaitingCase& c = GetParam();
  EXPECT_EQ(errorsWhileWaiting(c.arguments, c.input, c.warning.size()), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WarningsBeforeWaitingTest,
    testing::Values(
        WaitingCase{"Dialogue",
                    {"--format=csv"},
                    "SITE A\n3 2\n1.5 1\n",
                    "jkspecies: warning: data set 1 \"SITE A\", input line 3: f_1 = 1.5 is not a "
                    "whole number; it enters the estimates as given\n"},
        WaitingCase{"AbundanceTable",
                    {"--input=abundance", "--format=json"},
                    "site,a,b\nX,2,2\n",
                    "jkspecies: warning: data set 1 \"X\", input line 2: f_1 = 0: no species was "
                    "seen only once, so the first-order estimate is S itself\n"}),
    testing::PrintToStringParamName());

}  // namespace
}  // namespace jkspecies
