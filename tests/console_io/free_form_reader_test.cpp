/*
 * Feeds text to FreeFormReader and checks which numbers land in which targets, which diagnostic
 * ends a failed read and which line a later read gets. For a table row, readNumbersFrom runs the
 * input through MemorySource, LineReader and FreeFormReader and returns a ReadOutcome, which one
 * parameterised test compares with the row. Targets begin with recognisable values, so a null
 * value in the input, which leaves its target alone, can be told from a stored number. A second
 * table checks the result of readNumbers, which says whether the last line held more than was
 * wanted.
 */
#include "console_io/free_form_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// Targets start at these values, so that a target left alone is recognisable.
constexpr double kKept[] = {-101.0, -102.0, -103.0, -104.0, -105.0};

struct ReadCase {
  std::string name;
  std::string input;
  // The size of this list is also the number of targets the read is given, so a row needs an entry
  // for a target even where nothing is stored in it.
  std::vector<double> expected;                        // one per target; kKept[i] where left alone
  std::string tag = "";                                // the diagnostic's tag, or empty for success
  // Left at nullopt, the following line is not compared at all.
  std::optional<std::string> nextLine = std::nullopt;  // what the next read gets
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. It shows a failing row by its name instead of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// What one read left behind. After a failure tag and sentence are set and nextLine stays empty;
// after a success it is the other way round, with nextLine empty only if the input has ended.
struct ReadOutcome {
  std::vector<double> values;
  std::string tag;
  std::string sentence;
  std::optional<std::string> nextLine;
};

// Turns a thrown FatalDiagnostic into plain fields, so that successes and failures can be compared
// alike. The values stored before the throw survive in the outcome.
ReadOutcome readNumbersFrom(const std::string& input, std::size_t targetCount,
                            std::size_t chunkSize = 4096) {
  MemorySource source(input, chunkSize);
  LineReader lines(source);
  FreeFormReader reader(lines);
  ReadOutcome outcome;
  // Copies the first targetCount starting values. kKept has five, so a larger count would read
  // past its end; longer lists need their own set-up, as in ServesLongListsOnOneLine.
  outcome.values.assign(kKept, kKept + targetCount);
  std::vector<double*> targets;
  // The targets point into outcome.values, which must not grow or be reassigned from here until
  // the read is done.
  for (double& value : outcome.values) targets.push_back(&value);
  try {
    reader.readNumbers(targets);
    // Asks the same LineReader that served the numbers, so the line seen here shows how far
    // readNumbers went. For "100 6 7\nNEXT\n" and two targets it is "NEXT": the 7 went with its
    // line.
    if (const InputLine* next = lines.readLine()) outcome.nextLine = std::string(next->text());
  } catch (const FatalDiagnostic& diagnostic) {
    outcome.tag = diagnostic.tag();
    outcome.sentence = diagnostic.sentence();
  }
  return outcome;
}

class ReadNumbersTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumbersTest, ServesTargetsAsTheInputSays) {
  const ReadCase& c = GetParam();
  const ReadOutcome outcome = readNumbersFrom(c.input, c.expected.size());
  EXPECT_EQ(outcome.tag, c.tag) << outcome.sentence;
  // Targets served before a failure keep their values, the rest are left alone.
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    // Compares bit patterns because == holds -0.0 and 0.0 equal. The NegativeZeroStoredPositive
    // row, where "-0" must be stored as 0.0, would prove nothing otherwise.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(outcome.values[i]),
              std::bit_cast<std::uint64_t>(c.expected[i]))
        << "target " << i << ": " << outcome.values[i] << " versus " << c.expected[i];
  }
  // A row that names no next line makes no claim about what follows the answer.
  if (c.nextLine) {
    EXPECT_EQ(outcome.nextLine, c.nextLine);
  }
}

// Short names for the starting values, to be used in the expected lists: {100, K1} says that the
// first target got 100 and the second was left alone.
const double K0 = kKept[0];
const double K1 = kKept[1];
const double K2 = kKept[2];

// One comma belongs to the value before it, even at a line end: "100,\n6" gives 100 and 6. A comma
// with no value before it on its line stands for a null value, so "100\n,6" leaves the second
// target at K1 and the 6 is lost with the line. In "100,,", likewise, the first comma closes the
// 100 and the second makes the null.
INSTANTIATE_TEST_SUITE_P(
    Separators, ReadNumbersTest,
    testing::Values(ReadCase{"Blank", "100 6\nNEXT\n", {100, 6}, "", "NEXT"},
                    ReadCase{"Comma", "100,6\n", {100, 6}},
                    ReadCase{"CommaWithBlanks", "100 , 6\n", {100, 6}},
                    ReadCase{"Tab", "100\t6\n", {100, 6}},
                    ReadCase{"CarriageReturnLineFeed", "100 6\r\nNEXT\r\n", {100, 6}, "", "NEXT"},
                    ReadCase{"NextLine", "100\n6\nNEXT\n", {100, 6}, "", "NEXT"},
                    ReadCase{"EmptyAndBlankLinesBetween", "100\n\n \t \n\n6\n", {100, 6}},
                    ReadCase{"CommaAtLineEndIsNotNull", "100,\n6\n", {100, 6}},
                    ReadCase{"CommaStartingLineIsNull", "100\n,6\nNEXT\n", {100, K1}, "", "NEXT"},
                    ReadCase{"LeadingComma", ",6\n", {K0, 6}},
                    ReadCase{"TwoCommas", "100,,\n", {100, K1}},
                    ReadCase{"LoneCommaThenNextLine", ",\n6\n", {K0, 6}},
                    ReadCase{"ExtraValueIsLost", "100 6 7\nNEXT\n", {100, 6}, "", "NEXT"},
                    ReadCase{"LineEndSeparates", "12\n34\n", {12, 34}},
                    ReadCase{"BlankSeparatesDigits", "1 000\n", {1, 0}},
                    ReadCase{"MixedShapes", "1.5E2,6\n", {150, 6}},
                    ReadCase{"NegativeZeroStoredPositive", "-0 -0.0\n", {0.0, 0.0}}));

// A slash ends the read and leaves the remaining targets alone. "2*7" serves 7 twice, and a count
// with nothing after the star gives that many nulls: "1* 6" skips one target and stores 6 in the
// next, while "2* 6" uses up both targets before the 6 is reached. Nulls carry over to the next
// line, so "3*\n10 20" fills the fourth and fifth targets. Counts run from 1 to 65535; 0, a
// negative count or 65536 fails with IO-07, and so does a tab after the star, although a tab
// separates values elsewhere.
INSTANTIATE_TEST_SUITE_P(
    SlashAndRepeatCounts, ReadNumbersTest,
    testing::Values(ReadCase{"SlashAfterValue", "100/\nNEXT\n", {100, K1}, "", "NEXT"},
                    ReadCase{"SlashAfterBlank", "100 / 6\n", {100, K1}},
                    ReadCase{"SlashAlone", "/\n", {K0, K1}}, ReadCase{"Repeated", "2*7\n", {7, 7}},
                    ReadCase{"RepeatedWithSign", "+2*7\n", {7, 7}},
                    ReadCase{"RepeatMoreThanTargets", "3*7\n", {7, 7}},
                    ReadCase{"RepeatedNullsAtLineEnd", "2*\n", {K0, K1}},
                    ReadCase{"RepeatedNullBySpace", "1* 6\n", {K0, 6}},
                    ReadCase{"RepeatedNullsBySpace", "2* 6\n", {K0, K1}},
                    ReadCase{"RepeatedNullByComma", "1*,6\n", {K0, 6}},
                    ReadCase{"RepeatThenSlash", "1*/6\n", {K0, K1}},
                    ReadCase{"LargestRepeatCount", "65535*4\n", {4, 4}},
                    ReadCase{"RepeatCountWithLeadingZeros", "002*3\n", {3, 3}},
                    ReadCase{"FiveZeros", "5*0\n", {0, 0, 0, 0, 0}},
                    ReadCase{"NullsThenNextLine", "3*\n10 20\n", {K0, K1, K2, 10, 20}},
                    ReadCase{"ZeroRepeat", "0*7\n", {K0, K1}, "IO-07"},
                    ReadCase{"NegativeRepeat", "-1*7\n", {K0, K1}, "IO-07"},
                    ReadCase{"RepeatWithoutDigits", "*7\n", {K0, K1}, "IO-07"},
                    ReadCase{"SignOnlyRepeat", "+*7\n", {K0, K1}, "IO-07"},
                    ReadCase{"TabAfterRepeat", "2*\t7\n", {K0, K1}, "IO-07"},
                    ReadCase{"RepeatCountAbove16Bits", "65536*4\n", {K0, K1}, "IO-07"},
                    ReadCase{"HugeRepeatCount", "99999999999999999999999*4\n", {K0, K1}, "IO-07"}));

// Text that forms no value gives IO-07, a value of another kind IO-11, a number out of range IO-38
// and the end of input IO-09. A pair is read in full before it is refused, so "(1,2)" gives IO-11
// but the unclosed "(1,2" gives IO-07, "(1,1E400)" IO-38 and "(1," before the end of input IO-09.
// The NulByte row passes its length of 4 because the string would otherwise stop at the zero byte.
// The literal after \x1A is split, as the 6 would otherwise be taken into the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReadNumbersTest,
    testing::Values(ReadCase{"Letters", "abc\n", {K0, K1}, "IO-07"},
                    ReadCase{"ExponentOnly", "E5\n", {K0, K1}, "IO-07"},
                    ReadCase{"ExponentWithoutDigits", "1E\n", {K0, K1}, "IO-07"},
                    ReadCase{"PointOnly", ".\n", {K0, K1}, "IO-07"},
                    ReadCase{"SignOnly", "+\n", {K0, K1}, "IO-07"},
                    ReadCase{"TwoPoints", "1.5.2\n", {K0, K1}, "IO-07"},
                    ReadCase{"NulByte", std::string("1 \0\n", 4), {1, K1}, "IO-07"},
                    ReadCase{"SecondValueBad", "5 x\n", {5, K1}, "IO-07"},
                    ReadCase{"TruthValue", "T\n", {K0, K1}, "IO-11"},
                    ReadCase{"LowerCaseTruthValue", "f\n", {K0, K1}, "IO-11"},
                    ReadCase{"DottedTruthValue", ".FALSE.\n", {K0, K1}, "IO-11"},
                    ReadCase{"Apostrophe", "'text'\n", {K0, K1}, "IO-11"},
                    ReadCase{"Pair", "(1,2)\n", {K0, K1}, "IO-11"},
                    ReadCase{"PairWithBlanks", "( 1 , 2 )\n", {K0, K1}, "IO-11"},
                    ReadCase{"PairOverLines", "(1\n,\n2)\n", {K0, K1}, "IO-11"},
                    ReadCase{"RepeatedPair", "2*(1,2)\n", {K0, K1}, "IO-11"},
                    ReadCase{"PairAfterNumber", "5 (1,2)\n", {5, K1}, "IO-11"},
                    ReadCase{"UnclosedPair", "(1,2\n", {K0, K1}, "IO-07"},
                    ReadCase{"PairWithoutComma", "(1 2)\n", {K0, K1}, "IO-07"},
                    ReadCase{"PairWithoutFirst", "(,2)\n", {K0, K1}, "IO-07"},
                    ReadCase{"PairWithBadNumber", "(1x,2)\n", {K0, K1}, "IO-07"},
                    ReadCase{"PairOutOfRange", "(1,1E400)\n", {K0, K1}, "IO-38"},
                    ReadCase{"PairCutByEndOfInput", "(1,\n", {K0, K1}, "IO-09"},
                    ReadCase{"TooLarge", "1E400\n", {K0, K1}, "IO-38"},
                    ReadCase{"TooSmall", "1E-400\n", {K0, K1}, "IO-38"},
                    ReadCase{"EndOfInputAfterFirst", "100", {100, K1}, "IO-09"},
                    ReadCase{"EndOfInputAtOnce", "", {K0, K1}, "IO-09"},
                    ReadCase{"EndMarkerAfterFirst",
                             "100\n\x1A"
                             "6\n",
                             {100, K1},
                             "IO-09"}));

// Lines are cut at 1024 characters; a value that needs what lies past the cut
// cannot be read, while values before it read as usual.
INSTANTIATE_TEST_SUITE_P(
    LongLines, ReadNumbersTest,
    testing::Values(
        ReadCase{"ValuesBeforeTheCut",
                 "100 6" + std::string(2000, ' ') + "7\nNEXT\n",
                 {100, 6},
                 "",
                 "NEXT"},
        ReadCase{"ExactlyFullLine", "100" + std::string(1020, ' ') + "6\n", {100, 6}},
        ReadCase{"FullLineWithCarriageReturn", "100" + std::string(1020, ' ') + "6\r\n", {100, 6}},
        ReadCase{"FullLineThenNextLine", std::string(1022, ' ') + "12\n6\n", {12, 6}},
        ReadCase{"ScanReachesTheCut", "100" + std::string(1021, ' ') + "6\n", {100, K1}, "IO-07"},
        ReadCase{"NumberRunsOverTheCut", std::string(1020, ' ') + "1234567\n", {K0, K1}, "IO-07"},
        ReadCase{"NumberEndsAtTheCut", std::string(1022, ' ') + "12 6\n", {K0, K1}, "IO-07"},
        ReadCase{"RepeatEndsAtTheCut", std::string(1022, ' ') + "2* 6\n", {K0, K1}, "IO-07"}));

// With no targets a line is still consumed, but its text is not judged: nextLine is set only if
// nothing was thrown, so 1E999 raised no range error.
TEST(ReadNumbersTest, NoTargetsConsumesExactlyOneLine) {
  EXPECT_EQ(readNumbersFrom("anything at all 1E999\nNEXT\n", 0).nextLine, "NEXT");
  // Since one line is wanted even for no targets, an empty input fails here too.
  EXPECT_EQ(readNumbersFrom("", 0).tag, "IO-09");
}

TEST(ReadNumbersTest, LinesSplitAcrossReadsReadTheSame) {
  // A chunk size of 1 delivers the bytes one by one, so numbers and the pairs of carriage return
  // and line feed are spread over several reads.
  const ReadOutcome outcome = readNumbersFrom("  12345.5\r\n\r\n  -6E-1\r\nNEXT\r\n", 2, 1);
  EXPECT_EQ(outcome.values, (std::vector<double>{12345.5, -0.6}));
  EXPECT_EQ(outcome.nextLine, "NEXT");
}

TEST(ReadNumbersTest, DiagnosticsNameTheTextAndTheLine) {
  EXPECT_EQ(readNumbersFrom("1\n\n2 1.5.2\n", 3).sentence,
            "malformed number \"1.5.2\" on input line 3");
  EXPECT_EQ(readNumbersFrom("1E400\n", 1).sentence,
            "number \"1E400\" is out of range (nonzero magnitudes run from 1E-308 to "
            "1.797693134862315E+308) on input line 1");
  // An unprintable character is shown as an escape, so that the message itself stays readable.
  EXPECT_EQ(readNumbersFrom("\x01\n", 1).sentence,
            "character \"\\x01\" cannot begin a value on input line 1");
  // There is no offending line at the end of input, so the sentence names the last line that was
  // read.
  EXPECT_EQ(readNumbersFrom("5\n", 2).sentence,
            "end of input while numbers are still wanted (after input line 1)");
  EXPECT_EQ(readNumbersFrom(std::string(1030, '9') + "\n", 1).sentence,
            "input line 1 is longer than 1024 characters and a value is needed from beyond its "
            "end");
}

// Long answers on one line, over any number of the tokenizer's runs: every
// value lands in its target, a repeat count inside one included, and what is
// left after the last target still counts as more values.
TEST(ReadNumbersTest, ServesLongListsOnOneLine) {
  struct LongCase {
    std::size_t targets;
    std::size_t repeatAt;  // the value there is written "3*v", or 0 for none
    bool extra;            // a value beyond the targets
  };
  // The repeats start at 15, 31 and 38, and the three copies fill the list exactly in the last
  // two: for 40 targets, values 1 to 37 and then 38 three times.
  for (const LongCase& c : {LongCase{15, 0, false}, LongCase{16, 0, true}, LongCase{17, 0, true},
                            LongCase{40, 0, false}, LongCase{40, 15, true}, LongCase{40, 38, false},
                            LongCase{33, 31, true}}) {
    std::string line;
    std::vector<double> expected;
    while (expected.size() < c.targets) {
      const auto value = static_cast<double>(expected.size() + 1);
      // A written number equals its position in the list, so a shifted value shows at once. After
      // "3*15" positions 15 to 17 hold 15, and the next number written is 18.
      if (expected.size() + 1 == c.repeatAt) {
        line += "3*" + std::to_string(expected.size() + 1) + " ";
        expected.insert(expected.end(), 3, value);
      } else {
        line += std::to_string(expected.size() + 1) + ",";
        expected.push_back(value);
      }
    }
    // Keeps the expected list at one entry per target if a row is added whose repeat runs past the
    // last one.
    expected.resize(c.targets);
    // Without the extra value a line of single values ends in a comma, as in "14,15,", and that
    // comma must not count as another value.
    if (c.extra) line += " 99";
    MemorySource source(line + "\nNEXT\n");
    LineReader lines(source);
    FreeFormReader reader(lines);
    std::vector<double> values(c.targets, -1.0);
    std::vector<double*> targets;
    for (double& value : values) targets.push_back(&value);
    const bool holdsMore = reader.readNumbers(targets);
    EXPECT_EQ(values, expected) << line;
    EXPECT_EQ(holdsMore, c.extra) << line;
    // Shows that a long list takes up its own line and no more, with the extra 99 dropped along
    // with it.
    const InputLine* next = lines.readLine();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), "NEXT");
  }
}

// Whether an answer's last line held more than the values wanted, which the
// program warns of outside the plain dialogue.
struct LeftOverCase {
  std::string input;
  std::size_t targets;
  bool holdsMore;
};

// PrintToString writes tabs and line feeds as escapes, which keeps inputs that differ only in
// white space apart in the test's output.
void PrintTo(const LeftOverCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.input) << " into " << c.targets;
}

class LeftOverValuesTest : public testing::TestWithParam<LeftOverCase> {};

// Looks at the result of readNumbers alone; the stored values are covered by the tests above.
TEST_P(LeftOverValuesTest, AreReported) {
  const LeftOverCase& c = GetParam();
  MemorySource source(c.input);
  LineReader lines(source);
  FreeFormReader reader(lines);
  std::vector<double> values(c.targets, 0.0);
  std::vector<double*> targets;
  for (double& value : values) targets.push_back(&value);
  EXPECT_EQ(reader.readNumbers(targets), c.holdsMore);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeftOverValuesTest,
    testing::Values(LeftOverCase{"100 6\n", 2, false}, LeftOverCase{"100 6   \t\n", 2, false},
                    LeftOverCase{"100 6,\n", 2, false}, LeftOverCase{"100 6 7\n", 2, true},
                    LeftOverCase{"100 6,7\n", 2, true}, LeftOverCase{"100 6,,\n", 2, true},
                    LeftOverCase{"100\n6 x\n", 2, true}, LeftOverCase{"3*1 2\n", 3, true},
                    LeftOverCase{"100 6 / comment\n", 2, false},
                    LeftOverCase{"100 / 6\n", 2, false}, LeftOverCase{"1 2 3\n", 0, true},
                    LeftOverCase{"\n", 0, false}, LeftOverCase{"   \n", 0, false},
                    LeftOverCase{"1 2*/\n", 1, true}));

}  // namespace
}  // namespace jkspecies
