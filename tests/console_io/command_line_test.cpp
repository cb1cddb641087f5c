/*
 * Runs the handling of the command line with in-memory sinks for the output and the errors, and
 * compares the bytes in each and the returned status. A status means that the command line has
 * settled the run; no value means that the run goes on. One table covers help, version and usage
 * errors, and single tests cover the empty command line, the layout of the texts and sinks whose
 * writes fail.
 */
#include "console_io/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_io/memory_streams.h"

namespace jkspecies {
namespace {

// Usage errors end with these lines, so each such case spells out only its own first line.
const std::string kTryHelp =
    "Usage: jkspecies [--help | --version] < INPUT\n"
    "Try 'jkspecies --help' for more information.\n";

// The arguments are views of string literals, which live as long as the program; the expected
// texts are owned because many are put together at run time.
struct CommandLineCase {
  std::string name;
  std::vector<std::string_view> arguments;
  std::string output;
  std::string errors;
  int status;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

// The instantiation's prefix makes this suite Arguments/CommandLineTest, so the plain tests below
// can share the name without a clash of fixtures.
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, WritesAndReturns) {
  const CommandLineCase& c = GetParam();
  MemorySink output;
  MemorySink errors;
  const std::optional<int> status = handleCommandLine(c.arguments, output, errors);
  // Stops the test here when there is no status, since the next line dereferences it.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, c.status);
  EXPECT_EQ(output.bytes(), c.output);
  EXPECT_EQ(errors.bytes(), c.errors);
}

// Help and version count only when they stand alone: with "--help x" the output stays empty and
// "x" is reported. A lone "-" or "--" is an unexpected argument, not an option. The cut in the
// last case is at 20 bytes of the argument, before escaping: two dashes, the escape byte, "[31m"
// and "red-and-much-" are 2 + 1 + 4 + 13, although the escape byte is shown as four characters.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(CommandLineCase{"Help", {"--help"}, std::string(helpText()), "", 0},
                    CommandLineCase{"Version", {"--version"}, versionText(), "", 0},
                    CommandLineCase{"UnknownLongOption",
                                    {"--frobnicate"},
                                    "",
                                    "jkspecies: unrecognized option \"--frobnicate\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"AbbreviationsAreNotTaken",
                                    {"--vers"},
                                    "",
                                    "jkspecies: unrecognized option \"--vers\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"ShortOption",
                                    {"-h"},
                                    "",
                                    "jkspecies: unrecognized option \"-h\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"FileName",
                                    {"data.txt"},
                                    "",
                                    "jkspecies: unexpected argument \"data.txt\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"DashAlone",
                                    {"-"},
                                    "",
                                    "jkspecies: unexpected argument \"-\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"DoubleDash",
                                    {"--"},
                                    "",
                                    "jkspecies: unexpected argument \"--\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"EmptyArgument",
                                    {""},
                                    "",
                                    "jkspecies: unexpected argument \"\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"ExtraAfterHelp",
                                    {"--help", "x"},
                                    "",
                                    "jkspecies: unexpected argument \"x\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"BothOptions",
                                    {"--version", "--help"},
                                    "",
                                    "jkspecies: unexpected argument \"--help\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{"OnlyTheFirstBadArgumentIsNamed",
                                    {"--bad", "worse"},
                                    "",
                                    "jkspecies: unrecognized option \"--bad\"\n" + kTryHelp,
                                    kUsageStatus},
                    CommandLineCase{
                        "ControlBytesAreEscapedAndLongArgumentsCut",
                        {"--\x1B[31mred-and-much-too-long"},
                        "",
                        "jkspecies: unrecognized option \"--\\x1B[31mred-and-much-\"...\n" +
                            kTryHelp,
                        kUsageStatus}));

TEST(CommandLineTest, NoArgumentsLeaveTheRunToTheDialogue) {
  MemorySink output;
  MemorySink errors;
  // No value differs from status 0, which would end the run as a success.
  EXPECT_FALSE(handleCommandLine({}, output, errors).has_value());
  EXPECT_EQ(output.bytes(), "");
  EXPECT_EQ(errors.bytes(), "");
}

TEST(CommandLineTest, VersionFirstLineNamesTheProgramAndItsVersion) {
  const std::string text = versionText();
  // The macro has to expand to a string literal, because it is joined to the one before it while
  // compiling.
  EXPECT_EQ(text.substr(0, text.find('\n')), "jkspecies " JKSPECIES_PROJECT_VERSION);
  EXPECT_EQ(text.back(), '\n');
}

TEST(CommandLineTest, HelpStartsWithUsageAndEndsWithWhereToReport) {
  const std::string_view text = helpText();
  EXPECT_TRUE(text.starts_with("Usage: jkspecies [OPTION]\n"));
  EXPECT_TRUE(text.ends_with(
      "\nReport problems on the jkspecies issue tracker, with the input that shows them.\n"));
  // The line feeds at both ends tie the match to a whole line, so the indent and the column of the
  // descriptions are checked too.
  EXPECT_NE(text.find("\n      --help     display this help and exit\n"), std::string_view::npos);
  EXPECT_NE(text.find("\n      --version  output version information and exit\n"),
            std::string_view::npos);
}

// GNU programs fit --help in 80 columns and use no tabs.
TEST(CommandLineTest, HelpLinesFitEightyColumns) {
  std::string_view text = helpText();
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    // This has to stop the test: without a line feed, end + 1 would wrap to 0, nothing would be
    // removed and the loop would never end.
    ASSERT_NE(end, std::string_view::npos) << "line " << lineNumber << " has no line feed";
    // The line feed's position is the line's length in bytes, so 79 leaves the last of the 80
    // columns free.
    EXPECT_LE(end, 79u) << "line " << lineNumber;
    EXPECT_EQ(text.substr(0, end).find('\t'), std::string_view::npos) << "line " << lineNumber;
    text.remove_prefix(end + 1);
  }
}

class FailingOutputTest : public testing::TestWithParam<std::string_view> {};

TEST_P(FailingOutputTest, AWriteErrorIsReportedWithStatusOne) {
  const std::vector<std::string_view> arguments = {GetParam()};
  // Both texts are longer than ten bytes: the version text has "jkspecies " and then the version.
  // The test expects a failed write to leave nothing in the output, not a part of the text.
  MemorySink output(10);
  MemorySink errors;
  // An empty optional never equals 1, so this also fails when no status comes back.
  EXPECT_EQ(handleCommandLine(arguments, output, errors), 1);
  EXPECT_EQ(output.bytes(), "");
  EXPECT_EQ(errors.bytes(), "jkspecies: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Options, FailingOutputTest, testing::Values("--help", "--version"));

// When the diagnostic itself cannot be written, the usage status must still come back, neither
// replaced by the write error's 1 nor lost to an exception.
TEST(CommandLineTest, UsageErrorWithFailingErrorsStillReturnsTwo) {
  const std::vector<std::string_view> arguments = {"--bad"};
  MemorySink output;
  MemorySink errors(0);
  EXPECT_EQ(handleCommandLine(arguments, output, errors), kUsageStatus);
  EXPECT_EQ(output.bytes(), "");
  EXPECT_EQ(errors.bytes(), "");
}

}  // namespace
}  // namespace jkspecies
