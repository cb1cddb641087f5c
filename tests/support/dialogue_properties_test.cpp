/*
 * Tests checkDialogue from both sides. Real dialogues, run in memory by run(), must get an empty
 * sentence when checked with the status that run() returned. Dialogues pieced together from the
 * shared texts, each broken in one way, must get a sentence that is not empty.
 */
#include "support/dialogue_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "program/data_set_loop.h"
#include "support/dialogue_text.h"
#include "support/memory_streams.h"

namespace jkspecies::testing_support {
namespace {

// A normal run on one data set: its prompts, its report and the title prompt at which the input
// ends. Status 0 belongs to it.
const std::string kSampleRun = kPrompts + kSampleReport + kLastPrompt;

TEST(DialoguePropertiesTest, RealRunsHaveThem) {
  for (const std::string input :
       {"", "SAMPLE\n31 5\n20 5 3 2 1\nEXAMPLE DATA\n30 5\n10 6 4 3 2\n", "T\n30 0\n\n", "T\n",
        "T\n1 2\n1 0\n", "T\n51 2\n1 50\n", "T\n30 5\n1 2\n", "T\n1000 3\n0 1 -3.5\n",
        "\t\x01\xFF\r\n30 2\n10 5\n"}) {
    MemorySource source(input);
    MemorySink output;
    MemorySink errors;
    const int status = run(source, output, errors);
    EXPECT_EQ(checkDialogue(output.bytes(), status), "") << "input: " << input;
  }
}

struct BrokenCase {
  std::string name;
  std::string output;
  int status;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenDialogueTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDialogueTest, IsRejected) {
  const BrokenCase& c = GetParam();
  // Asks only that some property is found broken, not which one.
  EXPECT_NE(checkDialogue(c.output, c.status), "");
}

// Changes the first occurrence only. `from` must occur in `text`: otherwise find() gives npos and
// replace() throws std::out_of_range, so no case goes on with unbroken text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

const std::string kDiagnostic = "*ERR* IO-07 malformed number \"x\" on input line 2\r\n";

// HalfALine drops the last LF but keeps its CR, RowOutOfOrder numbers the rows 1, 3, 3, 4, 5, and
// ShortTitleLine leaves 79 of the title's 80 columns.
INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenDialogueTest,
    testing::Values(
        BrokenCase{"WrongStatus", kSampleRun, 1},
        BrokenCase{"HalfALine", kSampleRun.substr(0, kSampleRun.size() - 1), 0},
        BrokenCase{"BareLineFeed", replaced(kSampleRun, "TITLE:\r\n", "TITLE:\n"), 0},
        BrokenCase{"NoLastPrompt", kPrompts + kSampleReport, 0},
        BrokenCase{"ShortRow", replaced(kSampleRun, "    0.0005", "   0.0005"), 0},
        BrokenCase{"RowOutOfOrder", replaced(kSampleRun, "    2    66.", "    3    66."), 0},
        BrokenCase{"ShortTitleLine", replaced(kSampleRun, "SAMPLE ", "SAMPLE"), 0},
        BrokenCase{"WrongLabel", replaced(kSampleRun, "INTERPOLATED N    ", "INTERPOLATED M    "),
                   0},
        BrokenCase{"DiagnosticThenMore", kUpToCounts + kDiagnostic + kLastPrompt, 1},
        BrokenCase{"DiagnosticWithStatusZero", kUpToCounts + kDiagnostic, 0},
        BrokenCase{"MalformedTag", kUpToCounts + "*ERR* IO7 malformed\r\n", 1},
        BrokenCase{"ControlByteInDiagnostic", kUpToCounts + "*ERR* IO-07 bad \x01 byte\r\n", 1},
        BrokenCase{"DiagnosticInsideTheTitleBlock",
                   kPrompts + "\r\n" + kDiagnostic.substr(0, kDiagnostic.size()), 1},
        BrokenCase{"TwoDiagnostics", kUpToCounts + kDiagnostic + kDiagnostic, 1}));

}  // namespace
}  // namespace jkspecies::testing_support
