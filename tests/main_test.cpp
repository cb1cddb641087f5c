// The real binary: bytes in on standard input, exact bytes and status out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_line_text.h"
#include "support/dialogue_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

// Runs the program once per test case and compares its standard output, exit status and standard
// error byte for byte with what the case lists. Two kinds of case feed two parameterized tests: a
// ProgramCase gives input alone, a CommandLineCase adds arguments. Expected outputs are joined
// from shared pieces (prompts, title blocks, reports) in the order the program writes them. That
// order is itself under test, since a failing run must still show what was printed before the
// failure. Status is 0 for a finished run, 1 for bad data or an unreadable file, and 2 for a wrong
// command line.
struct ProgramCase {
  std::string name;
  std::string input;
  std::string output;
  // Stays 0 when a data set merely has no estimate to give and a warning is written; a diagnostic
  // ends the run with 1.
  int status;
  // Last and empty by default, so a case that leaves it out still demands that nothing reaches
  // standard error.
  std::string errors = {};  // a warning of a data set that gives no estimate
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgramCase. A failure then shows the case's name instead of a dump of the object's bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class ProgramTest : public testing::TestWithParam<ProgramCase> {};

// EXPECT rather than ASSERT lets one failing run report its output, status and errors together.
TEST_P(ProgramTest, WritesExactlyTheseBytes) {
  const ProgramCase& c = GetParam();
  // No arguments are passed, which selects the dialogue on standard input.
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.errors, c.errors);
}

// One complete data set in three lines: the title, then S and the number of classes t, then t
// frequencies. The final line feed lets copies be joined into a batch; without it the next title
// would run on from the last frequency.
const std::string kSampleInput = "SAMPLE\n31 5\n20 5 3 2 1\n";

// In the dialogue a diagnostic goes to standard output, so this text is appended to a case's
// expected output and not to its errors. It ends in CR LF like the report rows.
std::string diagnostic(const std::string& text) { return "*ERR* " + text + "\r\n"; }

// A diagnostic met once a data set's title was read names that data set.
std::string diagnosticIn(const std::string& text, const std::string& dataSet) {
  // Data sets count from 1 over the whole input, and the title is shown without its trailing
  // blanks: the third title "PLOT 3, JUNE  " becomes data set 3 "PLOT 3, JUNE".
  return diagnostic(text + " (" + dataSet + ")");
}

// PAIR traces the arithmetic: order 1 gives 35 + 30 = 65 and order 2 gives 35 + 2*30 - 5 = 90. The
// first probability is about 0 and the last is 1, so the result lies 0.05 of the way between them:
// 65 + 0.05*25 = 66.25. The odd spellings reduce to a known report: 30/ leaves t at 5, 5.9 is cut
// to 5, 1*1.0D1 is one 10, and a blank line between values is skipped. NoClasses still consumes
// its frequency line, or "1 2 3" would become the next title. Byte 1A ends the input.
INSTANTIATE_TEST_SUITE_P(
    Reports, ProgramTest,
    testing::Values(
        ProgramCase{"CompleteExchange", "SAMPLE\n31 5\n20 5 3 2 1\n",
                    kPrompts + kSampleReport + kLastPrompt, 0},
        ProgramCase{"BothWorkedExamples",
                    "SAMPLE\n31 5\n20 5 3 2 1\nEXAMPLE DATA\n30 5\n10 6 4 3 2\n",
                    kPrompts + kSampleReport + kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{
            "DataSetsOfDifferentSizes",
            "EXAMPLE DATA\n30 5\n10 6 4 3 2\nPAIR\n35 2\n30 5\nEXAMPLE DATA\n30 5\n10 6 4 3 "
            "2\n",
            kPrompts + kExampleReport + kPrompts + titleBlock("PAIR") +
                "    1    65.      7.7460    5.9512    0.0000\r\n"
                "    2    90.     13.4164    0.0000    1.0000\r\n" +
                results("     66.2500", "      8.0211") + kPrompts + kExampleReport + kLastPrompt,
            0},
        ProgramCase{"EmptyInput", "", kLastPrompt, 0},
        ProgramCase{"LastLineWithoutLineFeed", "EXAMPLE DATA\n30 5\n10 6 4 3 2",
                    kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{"EmptyTitle", "\n31 5\n20 5 3 2 1\n",
                    kPrompts + titleBlock("") + kSampleReport.substr(titleBlock("SAMPLE").size()) +
                        kLastPrompt,
                    0},
        ProgramCase{"SlashKeepsTheDefaultClassCount", "EXAMPLE DATA\n30/\n10 6 4 3 2\n",
                    kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{"FractionalClassCount", "EXAMPLE DATA\n30 5.9\n10 6 4 3 2\n",
                    kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{"FreeFormSpellings",
                    "EXAMPLE DATA\r\n 3.0E1 ,\t5\r\n\r\n1*1.0D1,6\r\n4 3,2.\r\n",
                    kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{"EndMarker",
                    "EXAMPLE DATA\r\n30 5\r\n10 6 4 3 2\r\n\x1A"
                    "SAMPLE\n31 5\n",
                    kPrompts + kExampleReport + kLastPrompt, 0},
        ProgramCase{
            "NoClasses", "NONE\n30 0\n1 2 3\n",
            kPrompts + titleBlock("NONE") + results("      0.0000", "      0.0000") + kLastPrompt,
            0,
            "jkspecies: warning: data set 1 \"NONE\", input line 3: t is below 1: with no "
            "frequency class there is no estimate to give\n"},
        ProgramCase{"EqualEstimates", "ZERO\n10 3\n0 0 0\n",
                    kPrompts + titleBlock("ZERO") +
                        "    1    10.      0.0000    0.0000    1.0000\r\n"
                        "    2    10.      0.0000    0.0000    1.0000\r\n"
                        "    3    10.      0.0000    0.0000    1.0000\r\n" +
                        results("     10.0000", "      0.0000") + kLastPrompt,
                    0},
        ProgramCase{"LastOrderChosen", "STEEP\n46 5\n40 5 1 0 0\n",
                    kPrompts + titleBlock("STEEP") +
                        "    1    86.      8.9443    8.0769    0.0000\r\n"
                        "    2   121.     15.4919    4.8414    0.0000\r\n"
                        "    3   152.     22.6274    3.1569    0.0016\r\n"
                        "    4   180.     31.1448    2.1633    0.0305\r\n"
                        "    5   206.     41.9524    0.0000    1.0000\r\n" +
                        results("    180.5225", "     31.3497") + kLastPrompt,
                    0}));

// The output before each diagnostic shows how far the run got. Bad counts stop at kUpToCounts; a
// failing step between orders comes before the title block, a failing variance of an order after
// the rows already written. NegativeStepVariance: the orders give 15 and 25, so (10 - 10*10/5) *
// 5/4 = -12.5. DivisionByZero has S = 1, so S - 1 is 0. EstimateOutOfRange also has S = 1, but 1 +
// 2*1E308 overflows first. NegativeVarianceOfAnOrder: 6*1 + 2*(-3.5) = -1. In the batch, the data
// set after the failing one gets no prompt.
INSTANTIATE_TEST_SUITE_P(
    Diagnostics, ProgramTest,
    testing::Values(
        ProgramCase{"EndOfInputAtCounts", "T\n",
                    kUpToCounts + diagnosticIn("IO-09 end of input while numbers are still wanted "
                                               "(after input line 1)",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{"Malformed", "T\n1.5.2\n",
                    kUpToCounts + diagnosticIn("IO-07 malformed number \"1.5.2\" on input line 2",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{"ControlBytesAreEscaped", "T\n\x1B[31m\n",
                    kUpToCounts + diagnosticIn("IO-07 character \"\\x1B\" cannot begin a value on "
                                               "input line 2",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{"Pair", "T\n30 5\n(1,2)\n",
                    kPrompts + diagnosticIn("IO-11 pair of numbers \"(1,2)\" where a number is "
                                            "wanted on input line 3",
                                            "data set 1 \"T\""),
                    1},
        ProgramCase{"OutOfRange", "T\n1E400 5\n",
                    kUpToCounts + diagnosticIn("IO-38 number \"1E400\" is out of range (nonzero "
                                               "magnitudes run from 1E-308 to "
                                               "1.797693134862315E+308) on input line 2",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{
            "TooManyClasses", "T\n30 51\n1 2 3\n",
            kUpToCounts + diagnosticIn("DS-01 the number of frequencies 51 exceeds the limit "
                                       "of 50 frequency classes on input line 2",
                                       "data set 1 \"T\""),
            1},
        ProgramCase{"HugeClassCount", "T\n30 1E300\n",
                    kUpToCounts + diagnosticIn("DS-01 the number of frequencies 1e+300 exceeds the "
                                               "limit of 50 frequency classes on input line 2",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{"LineTooLong", "T\n" + std::string(1030, '1') + "\n",
                    kUpToCounts + diagnosticIn("IO-07 input line 2 is longer than 1024 characters "
                                               "and a value is needed from beyond its end",
                                               "data set 1 \"T\""),
                    1},
        ProgramCase{"DivisionByZero", "T\n1 2\n1 0\n",
                    kPrompts + diagnosticIn("KO-01 division by zero in the variance of the step "
                                            "between orders 1 and 2",
                                            "data set 1 \"T\""),
                    1},
        ProgramCase{"EstimateOutOfRange", "T\n1 3\n1E308 0 -1E308\n",
                    kPrompts + diagnosticIn("KO-02 the estimate of order 2 exceeds the range of "
                                            "double precision",
                                            "data set 1 \"T\""),
                    1},
        ProgramCase{"NegativeStepVariance", "T\n5 2\n10 0\n",
                    kPrompts + diagnosticIn("LI-03 square root of a negative number (-12.5) in the "
                                            "variance of the step between orders 1 and 2",
                                            "data set 1 \"T\""),
                    1},
        ProgramCase{"NegativeVarianceOfAnOrder", "T\n1000 3\n0 1 -3.5\n",
                    kPrompts + titleBlock("T") +
                        "    1  1000.      0.0000   -1.0000    0.3173\r\n"
                        "    2   999.      0.0000   -8.0207    0.0000\r\n" +
                        diagnosticIn("LI-03 square root of a negative number (-1) in the variance "
                                     "of the estimate of order 3",
                                     "data set 1 \"T\""),
                    1},
        ProgramCase{
            "NegativeInterpolatedVariance", "T\n51 2\n1 50\n",
            kPrompts + titleBlock("T") +
                "    1    52.      1.4142  -24.5000    0.0000\r\n"
                "    2     3.      2.4495    0.0000    1.0000\r\n" +
                diagnosticIn("LI-03 square root of a negative number (-0.22249991067790376) "
                             "in the standard error of the interpolated estimate",
                             "data set 1 \"T\""),
            1},
        ProgramCase{"DivisionByZeroInTheThirdDataSetOfABatch",
                    kSampleInput + kSampleInput + "PLOT 3, JUNE  \n1 2\n1 0\n" + kSampleInput,
                    kPrompts + kSampleReport + kPrompts + kSampleReport + kPrompts +
                        diagnosticIn("KO-01 division by zero in the variance of the step "
                                     "between orders 1 and 2",
                                     "data set 3 \"PLOT 3, JUNE\""),
                    1},
        ProgramCase{"FailureInTheSecondDataSet", "SAMPLE\n31 5\n20 5 3 2 1\nT\n30 5\n1 2\n",
                    kPrompts + kSampleReport + kPrompts +
                        diagnosticIn("IO-09 end of input while numbers are still wanted (after "
                                     "input line 6)",
                                     "data set 2 \"T\""),
                    1}));

// The command line: exact bytes on both outputs, and the status.
struct CommandLineCase {
  std::string name;
  // An empty list gives the dialogue. An empty string inside the list is still an argument and is
  // taken as a file name.
  std::vector<std::string> arguments;
  // Filled in even for cases that should not use it, so that an empty expected output shows the
  // waiting data was not processed.
  std::string input;
  std::string output;
  // Messages about options and files belong here and end in a plain line feed, unlike the
  // dialogue's diagnostics, which go to standard output.
  std::string errors;
  int status;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

// A fixture of its own, because a parameterized fixture is tied to one parameter type and these
// cases carry arguments.
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, WritesExactlyTheseBytes) {
  const CommandLineCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, c.input, c.arguments);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, c.status);
}

// Help and version print just their own text although sample data is waiting. A usage error leaves
// standard output empty, which shows that arguments are checked before the first prompt. An
// unknown option is quoted whole, "--bogus=data.txt", while a bad value is quoted apart from its
// option, "xml" for --format. File messages end in the system's error text, so their wording
// depends on the platform: a missing name and an empty one read alike, and "/" is reported as a
// directory. A lone "-" means standard input, with the same output as no arguments.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        CommandLineCase{"NoArgumentsIsTheDialogue",
                        {},
                        kSampleInput,
                        kPrompts + kSampleReport + kLastPrompt,
                        "",
                        0},
        CommandLineCase{"Help", {"--help"}, "", kExpectedHelp, "", 0},
        CommandLineCase{"HelpReadsNoInput", {"--help"}, kSampleInput, kExpectedHelp, "", 0},
        CommandLineCase{"Version", {"--version"}, kSampleInput, kExpectedVersion, "", 0},
        CommandLineCase{"UnknownOption",
                        {"--bogus=data.txt"},
                        kSampleInput,
                        "",
                        usageError("unrecognized option \"--bogus=data.txt\""),
                        2},
        CommandLineCase{"ShortOption", {"-v"}, "", "", usageError("unrecognized option \"-v\""), 2},
        CommandLineCase{
            "BadValue",
            {"--format=xml"},
            kSampleInput,
            "",
            usageError("invalid value \"xml\" for --format: give text, csv, tsv or json"),
            2},
        CommandLineCase{"FileThatDoesNotExist",
                        {"no such file.txt"},
                        kSampleInput,
                        "",
                        "jkspecies: \"no such file.txt\": No such file or directory\n",
                        1},
        CommandLineCase{"DirectoryAsFile", {"/"}, "", "", "jkspecies: \"/\": Is a directory\n", 1},
        CommandLineCase{"EmptyFileName",
                        {""},
                        kSampleInput,
                        "",
                        "jkspecies: \"\": No such file or directory\n",
                        1},
        CommandLineCase{"DashIsStandardInput",
                        {"-"},
                        kSampleInput,
                        kPrompts + kSampleReport + kLastPrompt,
                        "",
                        0}));

}  // namespace
}  // namespace jkspecies
