// Hostile input on the real binary: huge lines, floods of empty lines, control
// and high bytes, stray carriage returns and end markers, numbers of absurd
// length and range. Each must give a correct report or one clear diagnostic,
// in a few MiB of memory whatever the input's size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/dialogue_text.h"
#include "support/program_runner.h"

// POSIX leaves this declaration to the program. The spawn in the last test passes it on, so that
// the child gets the test's own environment.
extern char** environ;

namespace jkspecies {
namespace {

using namespace testing_support;
using namespace std::string_literals;

// Far above both the line limit and the memory allowance below, so a run that held such a line
// whole would show it plainly in its peak memory.
constexpr std::size_t kHuge = std::size_t{256} << 20;  // 256 MiB
// The longest line read to its end, 1 MiB: a longer one ends the run.
constexpr std::size_t kLongest = std::size_t{1} << 20;
// What a run may take beyond the program's own start-up (its libraries
// take a few MiB before any input is read).
constexpr long kMemoryLimitKiB = 8 * 1024;
// Under the sanitizers the peak memory is mostly their own shadow memory.
#ifdef JKSPECIES_SANITIZED
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif

// What one run reads, and the exact output, exit status and error text it must give. The input is
// a function and not a string so that a text of up to 256 MiB is built only when its own test
// runs; as strings, the inputs of all the tables would be built at registration and held together.
struct HostileCase {
  std::string name;
  std::function<std::string()> input;
  std::string output;
  int status;
  std::string errors = {};  // a warning of a data set that gives no estimate
};

// googletest finds this overload by the argument's type when it prints a parameter. The name alone
// keeps inputs and expected reports out of its messages.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// The diagnostic line; once the title is read it names the data set too.
std::string diagnosticIn(const std::string& text, const std::string& dataSet) {
  // The dialogue's lines end in a carriage return and a line feed, and its diagnostics are
  // expected in the output. The table runs further down expect theirs in the errors, with a bare
  // line feed.
  return "*ERR* " + text + " (" + dataSet + ")\r\n";
}

// Cuts the title block off the sample report, which must therefore begin with exactly that block.
// What is left can follow another title in the cases that change only the title.
const std::string kSampleRowsAndResults = kSampleReport.substr(titleBlock("SAMPLE").size());
const std::string kSampleRun = kPrompts + kSampleReport + kLastPrompt;
// For a line that is read to its end but has its value too far out, whereas the next text is for a
// line past 1 MiB, whatever its first characters hold. Both follow the number of the input line,
// hence the leading blank.
const std::string kLongLine =
    " is longer than 1024 characters and a value is needed from beyond its end";
const std::string kNoText = " is longer than 1 MiB (1048576 bytes): is the input a text file?";

// The peak resident memory of a run, from GNU time, in KiB; -1 if unknown.
long peakMemoryKiB(const std::string& input, const std::vector<std::string>& arguments = {}) {
  // mkstemp writes the chosen name over the X's, so this has to be an array of its own and not a
  // pointer to a literal. Only the name is needed afterwards, for GNU time to write to.
  char path[] = "/tmp/jkspecies-rss-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  // "%M" asks for the peak resident size in KiB, and "-o" sends the figure to the file, apart from
  // anything the program itself writes.
  std::vector<std::string> timed = {"-f", "%M", "-o", path, JKSPECIES_BINARY};
  timed.insert(timed.end(), arguments.begin(), arguments.end());
  // The result is dropped on purpose: many of the measured cases are meant to end with status 1,
  // and their memory counts all the same.
  runProgram("/usr/bin/time", input, timed);
  // After a failed run GNU time writes a line about the status first.
  std::ifstream report(path);
  // Each word read overwrites the one before, so the last one, the figure, remains. An empty or
  // unreadable report leaves -1, which the callers reject.
  long kib = -1;
  std::string word;
  while (report >> word) kib = std::atol(word.c_str());
  std::remove(path);
  return kib;
}

// The peak resident memory of a run that reads no input: the program and
// its libraries alone.
long startUpKiB() {
  // Measured at the first call and then kept, so that later calls compare with the same figure and
  // start no further run.
  static const long kib = peakMemoryKiB("");
  return kib;
}

class HostileInputTest : public testing::TestWithParam<HostileCase> {};

// The answer is checked in full before any memory is measured. Where GNU time is not installed
// only the measurement is left out, and a wrong answer still fails the test.
TEST_P(HostileInputTest, GivesAReportOrOneDiagnostic) {
  const HostileCase& c = GetParam();
  const std::string input = c.input();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, input);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, c.errors);
  // EXPECT_EQ prints both texts when they differ, which helps only while they are short. From
  // 100000 bytes on the comparison is reduced to true or false and a failure gives just the two
  // sizes.
  if (run.output.size() < 100000) {
    EXPECT_EQ(run.output, c.output);
  } else {
    EXPECT_TRUE(run.output == c.output)
        << "outputs of " << run.output.size() << " and " << c.output.size() << " bytes differ";
  }
  // The cases built from kLongest or kHuge reach this size; the others are only compared.
  // Measuring takes a second run of the program, under GNU time.
  if (kMeasuresMemory && input.size() >= (std::size_t{1} << 20)) {
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "GNU time is not installed";
    const long kib = peakMemoryKiB(input);
    // Without this stop an unknown peak of -1 would make the difference below negative, and the
    // limit would seem to be kept.
    ASSERT_GT(kib, 0);
    EXPECT_LE(kib - startUpKiB(), kMemoryLimitKiB)
        << "peak memory for " << input.size() << " input bytes, " << startUpKiB()
        << " KiB at start-up";
  }
}

// The lengths are exact at the limit: "31 5", kLongest - 5 blanks and "x" make 4 + 1048571 + 1 =
// 1048576 characters, the longest line allowed. Its values stand within the first 1024 characters,
// so the "x" is never noticed; the same line with kHuge blanks fails although its values come
// first. Empty lines are passed over but counted: two lines of text and 1000000 empty ones give
// the 1000002 in the diagnostic. A huge title has no data set to name yet, so its diagnostic is
// written out without one.
INSTANTIATE_TEST_SUITE_P(
    HugeInputs, HostileInputTest,
    testing::Values(
        // Lines up to 1 MiB are read to their end, their characters past
        // 1024 not seen; a longer one is no line of text and ends the run.
        HostileCase{
            "LongestTitleLine", [] { return std::string(kLongest, 'A') + "\n31 5\n20 5 3 2 1\n"; },
            kPrompts + titleBlock(std::string(80, 'A')) + kSampleRowsAndResults + kLastPrompt, 0},
        HostileCase{"HugeTitleLine",
                    [] { return std::string(kHuge, 'A') + "\n31 5\n20 5 3 2 1\n"; },
                    " \r\nTITLE:\r\n*ERR* IO-07 input line 1" + kNoText + "\r\n", 1},
        HostileCase{
            "LongestNumberLine", [] { return "T\n" + std::string(kLongest, '7') + "\n"; },
            kUpToCounts + diagnosticIn("IO-07 input line 2" + kLongLine, "data set 1 \"T\""), 1},
        HostileCase{"HugeNumberLine", [] { return "T\n" + std::string(kHuge, '7') + "\n"; },
                    kUpToCounts + diagnosticIn("IO-07 input line 2" + kNoText, "data set 1 \"T\""),
                    1},
        HostileCase{
            "LongestLineOfBlanks",
            [] { return "T\n" + std::string(kLongest - 3, ' ') + "5 5\n1 2 3 4 5\n"; },
            kUpToCounts + diagnosticIn("IO-07 input line 2" + kLongLine, "data set 1 \"T\""), 1},
        HostileCase{
            "ValuesBeforeALongTail",
            [] { return "SAMPLE\n31 5" + std::string(kLongest - 5, ' ') + "x\n20 5 3 2 1\n"; },
            kSampleRun, 0},
        HostileCase{
            "ValuesBeforeAHugeTail",
            [] { return "SAMPLE\n31 5" + std::string(kHuge, ' ') + "x\n20 5 3 2 1\n"; },
            kUpToCounts + diagnosticIn("IO-07 input line 2" + kNoText, "data set 1 \"SAMPLE\""), 1},
        HostileCase{"MillionEmptyLinesBeforeNumbers",
                    [] { return "SAMPLE\n" + std::string(1000000, '\n') + "31 5\n20 5 3 2 1\n"; },
                    kSampleRun, 0},
        HostileCase{"MillionEmptyLinesThenTheEnd",
                    [] { return "T\n31 5\n" + std::string(1000000, '\n'); },
                    kPrompts + diagnosticIn("IO-09 end of input while numbers are still wanted "
                                            "(after input line 1000002)",
                                            "data set 1 \"T\""),
                    1},
        HostileCase{
            "MillionDigits", [] { return "T\n" + std::string(1000000, '1') + " 5\n"; },
            kUpToCounts + diagnosticIn("IO-07 input line 2" + kLongLine, "data set 1 \"T\""), 1},
        HostileCase{"MillionDigitsOverManyLines",
                    [] {
                      std::string lines = "T\n";
                      for (int i = 0; i < 1000; ++i) lines += std::string(1000, '9') + "\n";
                      return lines;
                    },
                    kUpToCounts + diagnosticIn("IO-38 number \"99999999999999999999\"... is out of "
                                               "range (nonzero magnitudes run from 1E-308 to "
                                               "1.797693134862315E+308) on input line 2",
                                               "data set 1 \"T\""),
                    1}));

INSTANTIATE_TEST_SUITE_P(
    Bytes, HostileInputTest,
    testing::Values(
        HostileCase{"NulWhereANumberIsWanted", [] { return "T\n\0 5\n"s; },
                    kUpToCounts + diagnosticIn("IO-07 character \"\\x00\" cannot begin a value on "
                                               "input line 2",
                                               "data set 1 \"T\""),
                    1},
        // The report shows a title's control bytes as "?": no escape sequence,
        // bell or backspace of the input reaches a terminal. A tab and a
        // carriage return stay, as typed.
        HostileCase{"ControlBytesInTheTitleAreShownAsQuestionMarks",
                    [] { return "\x01\x1B[2J\x7F\0\x08\x07\tA\rB\n31 5\n20 5 3 2 1\n"s; },
                    kPrompts + titleBlock("??[2J????\tA\rB"s) + kSampleRowsAndResults + kLastPrompt,
                    0},
        HostileCase{"HighBytesWhereANumberIsWanted", [] { return std::string("T\n\xC3\xA9\n"); },
                    kUpToCounts + diagnosticIn("IO-07 character \"\\xC3\" cannot begin a value on "
                                               "input line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{
            "HighBytesInTheTitleAreKept",
            [] { return std::string("\xC3\xA9t\xC3\xA9\n31 5\n20 5 3 2 1\n"); },
            kPrompts + titleBlock("\xC3\xA9t\xC3\xA9") + kSampleRowsAndResults + kLastPrompt, 0},
        HostileCase{"CarriageReturnsWithoutLineFeeds",
                    [] { return std::string("SAMPLE\r31 5\r20 5 3 2 1\r"); },
                    " \r\nTITLE:\r\nINPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\n" +
                        diagnosticIn("IO-09 end of input while numbers are still wanted (after "
                                     "input line 1)",
                                     "data set 1 \"SAMPLE\\r31 5\\r20 5 3 2 1\\r\""),
                    1},
        HostileCase{"CarriageReturnInsideANumber", [] { return std::string("T\n31\r5\n"); },
                    kUpToCounts + diagnosticIn("IO-07 malformed number \"31\\r5\" on input line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{"EndMarkerFirst", [] { return std::string("\x1ASAMPLE\n31 5\n20 5 3 2 1\n"); },
                    kLastPrompt, 0},
        HostileCase{"EndMarkerInTheMiddle",
                    [] { return std::string("SAMPLE\n31 5\n20 5 3\x1A 2 1\n"); },
                    kPrompts + diagnosticIn("IO-09 end of input while numbers are still wanted "
                                            "(after input line 3)",
                                            "data set 1 \"SAMPLE\""),
                    1},
        HostileCase{"EndMarkerAtTheEnd",
                    [] {
                      // The marker touches the last number, which must still count as complete.
                      // The "SAMPLE" after it must not be taken for the title of a second data
                      // set, which would then lack its numbers.
                      return std::string(
                          "SAMPLE\n31 5\n20 5 3 2 1\x1A"
                          "SAMPLE\n");
                    },
                    kSampleRun, 0}));

// Several of these numbers would turn into harmless ones if an integer wrapped round: 4294967296
// is 2^32 and would become an exponent of 0, 65536 a 16-bit count of 0, and 18446744073709551617,
// which is 2^64 + 1, a count of 1. Values that can be read but not computed with end in a KO
// diagnostic, while results that are merely too wide for their column are printed as asterisks
// with status 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileInputTest,
    testing::Values(
        HostileCase{"ExponentBeyond32Bits", [] { return std::string("T\n1E4294967296 5\n"); },
                    kUpToCounts + diagnosticIn("IO-07 malformed number \"1E4294967296\" on input "
                                               "line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{"ZeroWithAnExponentBeyond32Bits",
                    [] { return std::string("T\n0E-99999999999 5\n"); },
                    kUpToCounts + diagnosticIn("IO-07 malformed number \"0E-99999999999\" on input "
                                               "line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{"RepeatCountBeyond16Bits", [] { return std::string("T\n65536*1\n"); },
                    kUpToCounts + diagnosticIn("IO-07 repeat count above 65535 in \"65536*\" on "
                                               "input line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{"RepeatCountBeyond64Bits",
                    [] { return std::string("T\n18446744073709551617*1\n"); },
                    kUpToCounts + diagnosticIn("IO-07 repeat count above 65535 in "
                                               "\"18446744073709551617\"... on input line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{"HugeClassCount", [] { return std::string("T\n30 1E300\n1\n"); },
                    kUpToCounts + diagnosticIn("DS-01 the number of frequencies 1e+300 exceeds the "
                                               "limit of 50 frequency classes on input line 2",
                                               "data set 1 \"T\""),
                    1},
        HostileCase{
            "HugeNegativeClassCount", [] { return std::string("T\n30 -1E300\n\n"); },
            kPrompts + titleBlock("T") + results("      0.0000", "      0.0000") + kLastPrompt, 0,
            "jkspecies: warning: data set 1 \"T\", input line 3: t is below 1: with no frequency "
            "class there is no estimate to give\n"},
        HostileCase{"LargestValues", [] { return std::string("BIG\n1E300 2\n1E300 1E300\n"); },
                    kPrompts + titleBlock("BIG") +
                        "    1*******************    0.0000    1.0000\r\n"
                        "    2*******************    0.0000    1.0000\r\n" +
                        results("************", "************") + kLastPrompt,
                    0},
        HostileCase{"StepBeyondTheRange",
                    [] { return std::string("BIG\n1E300 2\n1E300 1.797693134862315E+300\n"); },
                    kPrompts + diagnosticIn("KO-02 the variance of the step between orders 1 and 2 "
                                            "exceeds the range of double precision",
                                            "data set 1 \"BIG\""),
                    1},
        HostileCase{
            "EstimateBeyondTheRange",
            [] { return std::string("EDGE\n1.797693134862315E308 1\n1.797693134862315E308\n"); },
            kPrompts + diagnosticIn("KO-02 the estimate of order 1 exceeds the range of "
                                    "double precision",
                                    "data set 1 \"EDGE\""),
            1},
        HostileCase{"MostNegativeSpeciesCount",
                    [] { return std::string("NEG\n-1.797693134862315E308 2\n0 0\n"); },
                    kPrompts + titleBlock("NEG") +
                        "    1*******      0.0000    0.0000    1.0000\r\n"
                        "    2*******      0.0000    0.0000    1.0000\r\n" +
                        results("************", "      0.0000") + kLastPrompt,
                    0},
        HostileCase{"SmallestSpeciesCount",
                    [] { return std::string("TINY\n1E-308 2\n1E-308 0\n"); },
                    kPrompts + diagnosticIn("KO-01 division by zero in the statistic T of the test "
                                            "between orders 1 and 2",
                                            "data set 1 \"TINY\""),
                    1}));

}  // namespace
}  // namespace jkspecies

namespace jkspecies {
namespace {

using namespace testing_support;

// A shell that runs the program under a limit of its address space.
ProgramRun runUnderMemoryLimit(long kib, const std::string& input,
                               const std::vector<std::string>& arguments) {
  // The shell takes the word after the command as $0 and the following ones as $1, $2 and so on.
  // Two arguments give: ulimit -v 65536 && exec "$0" "$1" "$2". The quotes keep each argument
  // whole, the && runs nothing if the limit cannot be set, and exec puts the program in the
  // shell's place, so that the limit and the exit status are its own.
  std::string command = "ulimit -v " + std::to_string(kib) + " && exec \"$0\"";
  for (std::size_t i = 0; i < arguments.size(); ++i)
    command += " \"$" + std::to_string(i + 1) + "\"";
  std::vector<std::string> shellArguments = {"-c", command, JKSPECIES_BINARY};
  shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
  return runProgram("/bin/sh", input, shellArguments);
}

// The first line of a table is never held whole: the delimiter is chosen from
// its first MiB, and a cell holds at most 1 MiB.
TEST(TableMemoryTest, AHugeFirstLineIsOneDiagnosticInLittleMemory) {
  // With no line feed, comma or quote among them, these bytes form one line with a single cell,
  // which passes the cell's limit of 1048576 bytes long before the line ends.
  const std::string input(kHuge, '\0');
  const std::vector<std::string> arguments = {"--input=incidence", "--format=csv"};
  const ProgramRun run = runProgram(JKSPECIES_BINARY, input, arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.errors,
      "*ERR* TB-02 cell longer than 1048576 bytes (is a quote not closed?) on input line 1\n");
  // A plain return, not a skip: the checks above have been made and count under the sanitizers
  // too.
  if (!kMeasuresMemory) return;
  if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "GNU time is not installed";
  const long kib = peakMemoryKiB(input, arguments);
  ASSERT_GT(kib, 0);
  EXPECT_LE(kib - startUpKiB(), kMemoryLimitKiB)
      << "peak memory for a first line of " << input.size() << " bytes, " << startUpKiB()
      << " KiB at start-up";
}

TEST(OutOfMemoryTest, IsADiagnosticAfterTheRowsWrittenBefore) {
#ifdef JKSPECIES_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  char path[] = "/tmp/jkspecies-small-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Species a occurs in both samples and b in s2 only.
  const std::string small = "sample,a,b\ns1,1,0\ns2,1,1\n";
  ASSERT_EQ(write(fd, small.data(), small.size()), static_cast<ssize_t>(small.size()));
  close(fd);
  // 20 million columns: 160 MB of column ends, far past the limit of 64 MiB.
  const std::string header(20'000'000, ',');
  // The order of the two inputs matters: the small file is finished, and its row written, before
  // the header on standard input ("-") runs out of memory.
  const ProgramRun run =
      runUnderMemoryLimit(64 * 1024, header, {"--input=incidence", "--format=csv", path, "-"});
  std::remove(path);
  EXPECT_EQ(run.status, 1);
  // Two samples, a in both and b in one: samples 2, f_1 = 1 and one order in
  // the finite form, whose coefficients are built under the limit too.
  const std::string firstRow = std::string("\n1,") + path + ",2,1,1,2,finite,1,,1,,2.5,";
  // The leading line feed ties the row to the start of a line after the heading. The 2.5 is the
  // first-order estimate: 2 species seen plus 1 * (2 - 1) / 2 for the one found in a single
  // sample.
  EXPECT_NE(run.output.find(firstRow), std::string::npos) << run.output;
  // The heading and the small file's row, and nothing begun for the table that failed.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 2);
  EXPECT_EQ(run.errors,
            "*ERR* IO-12 out of memory while reading the header of standard input on input "
            "line 1 (in standard input)\n");
}

// A write to a full non-blocking pipe fails with EAGAIN instead of waiting. The program must then
// wait by itself and lose or repeat nothing, so its output is compared with that of an ordinary
// run on the same input.
TEST(NonBlockingOutputTest, AFullPipeIsWaitedFor) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input += "SITE " + std::to_string(i) + "\n31 5\n20 5 3 2 1\n";
  const ProgramRun blocking = runProgram(JKSPECIES_BINARY, input);
  ASSERT_EQ(blocking.status, 0);
  // Makes sure that the output is far larger than a pipe's usual capacity, 64 KiB on Linux; a
  // smaller one might fit and never meet a full pipe.
  ASSERT_GT(blocking.output.size(), std::size_t{1} << 20);

  char path[] = "/tmp/jkspecies-input-XXXXXX";
  const int inputFd = mkstemp(path);
  ASSERT_GE(inputFd, 0);
  ASSERT_EQ(write(inputFd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // The child's standard input shares this file offset. Left at the end after the write, it would
  // give the child an empty input.
  lseek(inputFd, 0, SEEK_SET);
  // The non-blocking flag belongs to the open pipe end and not to the descriptor number, so once
  // set on out[1] it holds for the child's standard output as well. Reads from out[0] still wait
  // for data.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Only the program's end is non-blocking.
  fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  // These actions are carried out in the child, in the order added. Closing out[0] there leaves
  // the test as the pipe's only reader.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(JKSPECIES_BINARY), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and 0 means success.
  ASSERT_EQ(posix_spawn(&pid, JKSPECIES_BINARY, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The read loop ends only when no write end is open any more. If the test kept its own copy, the
  // loop would wait for ever after the program's exit.
  close(out[1]);
  close(inputFd);
  std::remove(path);
  // Let the pipe fill before anything is read.
  usleep(200'000);
  std::string output;
  char buffer[65536];
  // Ends at 0, when the program has closed its output, and also at a read error, which then shows
  // as output that is too short.
  for (ssize_t count; (count = read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  close(out[0]);
  int status = 0;
  // Only after the pipe is drained: waiting earlier would leave the program waiting for room in
  // the pipe and the test waiting for the program.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(output == blocking.output)
      << output.size() << " bytes, " << blocking.output.size() << " expected";
}

}  // namespace
}  // namespace jkspecies
