/*
 * Checks how ValueTokenizer cuts an input line into ValueToken records and how far scanNumber
 * reads. The table cases pair a line with the records expected from it, written as words:
 * recordsOf reads the line in runs and describe turns each record into the string compared.
 * Because reading stops at a record that ends a list, some expected lists leave the rest of the
 * line out. The tests at the end call the tokenizer directly, for reads into little room and for
 * walking through a pair.
 */
#include "console_io/value_tokenizer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace jkspecies {
namespace {

// A record in words, so that a table can say what each should be: the kind,
// "xR" and its text for a repeat count, the text, "<" where it runs to the
// line end, and for a number its scan as mantissa "e" exponent, or "bad".
std::string describe(const ValueToken& value) {
  // Indexed by the numeric value of the kind, so these names must stay in the order of ValueKind
  // and grow with it.
  static constexpr std::array<const char*, 8> kKinds = {"number", "null", "slash", "pair",
                                                        "truth",  "text", "other", "end"};
  std::string out = kKinds[static_cast<std::size_t>(value.kind)];
  const auto quoted = [&out](std::string_view text) {
    out += " \"";
    out += text;
    out += '"';
  };
  if (!value.repeatText.empty() || value.repeat != 1) {
    out += " x";
    out += std::to_string(value.repeat);
    quoted(value.repeatText);
  }
  if (!value.text.empty()) quoted(value.text);
  if (value.runsToLineEnd) out += " <";
  if (value.kind == ValueKind::kNumber) {
    const NumberScan& n = value.number;
    if (!n.wellFormed) {
      out += " bad";
      return out;
    }
    // The sign is kept apart from the mantissa, so -7. prints as -7e0 from a mantissa of 7.
    out += n.negative ? " -" : " ";
    out += std::to_string(n.mantissa);
    out += 'e';
    out += std::to_string(n.exponent);
  }
  return out;
}

// Every record of `line`, read in runs as a reader would, until one that
// ends a list.
std::vector<std::string> recordsOf(std::string_view line) {
  ValueTokenizer values(line);
  std::vector<std::string> out;
  // Smaller than some of the lines need: four numbers fill it, and the end record then comes from
  // a second read.
  std::array<ValueToken, 4> room;
  for (;;) {
    const std::size_t count = values.read(room);
    for (std::size_t i = 0; i < count; ++i) out.push_back(describe(room[i]));
    // Relies on read returning at least one record. Looking at the last one is enough only because
    // read itself stops at a record that ends a list: 2*7 3 gives one record although there is
    // room for four.
    const ValueKind last = room[count - 1].kind;
    if (last != ValueKind::kNumber && last != ValueKind::kNull) return out;
    if (room[count - 1].repeat != 1) return out;
  }
}

struct TokenCase {
  std::string_view line;
  std::vector<std::string> records;
};

// Printing through PrintToString escapes the line, so a tab in a failing case can be seen.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << testing::PrintToString(c.line); }

class ValueTokenizerTest : public testing::TestWithParam<TokenCase> {};

TEST_P(ValueTokenizerTest, MakesOneRecordPerValue) {
  EXPECT_EQ(recordsOf(GetParam().line), GetParam().records);
}

// A comma after a value belongs to that value, so the one ending the second line adds no null,
// while each comma with nothing before it does. A slash ends the list and the 6 after it is not
// read. The < mark appears only when nothing, not even a blank, follows the value.
INSTANTIATE_TEST_SUITE_P(
    Separators, ValueTokenizerTest,
    testing::Values(TokenCase{"127 5", {"number \"127\" 127e0", "number \"5\" < 5e0", "end <"}},
                    TokenCase{" 127 , 5 ,", {"number \"127\" 127e0", "number \"5\" 5e0", "end <"}},
                    TokenCase{"1\t2   ", {"number \"1\" 1e0", "number \"2\" 2e0", "end <"}},
                    TokenCase{",,", {"null", "null", "end <"}},
                    TokenCase{"1,,2", {"number \"1\" 1e0", "null", "number \"2\" < 2e0", "end <"}},
                    TokenCase{"", {"end <"}}, TokenCase{"  \t ", {"end <"}},
                    TokenCase{"5/6", {"number \"5\" 5e0", "slash"}},
                    TokenCase{"5)", {"number \"5\" 5e0", "other \")\""}}));

// The exponent combines the written one with the places after the point: 1.5E2 is 15 with 2 - 1 =
// 1. Zeros ending a fraction stay in the mantissa, so 0012.50 is 1250e-2. A written exponent must
// fit a signed 32-bit integer, but the scan does not judge whether a double can hold the value. A
// malformed number still takes its text up to the separator, so the 3 after 12ab reads normally.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ValueTokenizerTest,
    testing::Values(
        TokenCase{"274.25", {"number \"274.25\" < 27425e-2", "end <"}},
        TokenCase{"-7. +.5", {"number \"-7.\" -7e0", "number \"+.5\" < 5e-1", "end <"}},
        TokenCase{"1.5E2 1.5d-2 1.5q+2 2-3",
                  {"number \"1.5E2\" 15e1", "number \"1.5d-2\" 15e-3", "number \"1.5q+2\" 15e1",
                   "number \"2-3\" < 2e-3", "end <"}},
        TokenCase{"0.000123 0012.50",
                  {"number \"0.000123\" 123e-6", "number \"0012.50\" < 1250e-2", "end <"}},
        // Past 17 significant digits the digits are dropped: the integer
        // ones stand for powers of ten, the fraction ones for nothing.
        TokenCase{"123456789012345678901 1.23456789012345678",
                  {"number \"123456789012345678901\" 12345678901234567e4",
                   "number \"1.23456789012345678\" < 12345678901234567e-16", "end <"}},
        // Leading zeros are digits of the text but not significant ones:
        // past 17 digits of text the first 17 significant ones still count.
        TokenCase{"000000000000000000012 123456789012345678 00000000000000000001.5",
                  {"number \"000000000000000000012\" 12e0",
                   "number \"123456789012345678\" 12345678901234567e1",
                   "number \"00000000000000000001.5\" < 15e-1", "end <"}},
        TokenCase{"1E0000000000000000000 0E-2147483648 1E2147483647",
                  {"number \"1E0000000000000000000\" 1e0", "number \"0E-2147483648\" 0e-2147483648",
                   "number \"1E2147483647\" < 1e2147483647", "end <"}},
        TokenCase{"1E2147483648 1E-2147483649 1E99999999999999999999",
                  {"number \"1E2147483648\" bad", "number \"1E-2147483649\" bad",
                   "number \"1E99999999999999999999\" < bad", "end <"}},
        TokenCase{"12ab,3 1.5.2 1e--2 + . 1E5x",
                  {"number \"12ab\" bad", "number \"3\" 3e0", "number \"1.5.2\" bad",
                   "number \"1e--2\" bad", "number \"+\" bad", "number \".\" bad",
                   "number \"1E5x\" < bad", "end <"}}));

// Only the first star makes a count, so 2*3*4 repeats the malformed number 3*4. Counts that are
// zero, negative or without digits all read as 0, and large ones stop at 65536, which therefore
// means that many or more. A blank, a comma or the line end right after the star gives a repeated
// null; a tab there does not.
INSTANTIATE_TEST_SUITE_P(
    RepeatCounts, ValueTokenizerTest,
    testing::Values(TokenCase{"2*7 3", {"number x2 \"2*\" \"7\" 7e0"}},
                    TokenCase{"2*3*4", {"number x2 \"2*\" \"3*4\" < bad"}},
                    TokenCase{"2* 6", {"null x2 \"2*\""}}, TokenCase{"2*,6", {"null x2 \"2*\""}},
                    TokenCase{"2*", {"null x2 \"2*\" <"}}, TokenCase{"1*/6", {"slash x1 \"1*\""}},
                    TokenCase{"+2*-7", {"number x2 \"+2*\" \"-7\" < -7e0"}},
                    TokenCase{"002*3", {"number x2 \"002*\" \"3\" < 3e0"}},
                    TokenCase{"000000000000000000003*7",
                              {"number x3 \"000000000000000000003*\" \"7\" < 7e0"}},
                    TokenCase{"0*7", {"number x0 \"0*\" \"7\" < 7e0"}},
                    TokenCase{"-1*7", {"number x0 \"-1*\" \"7\" < 7e0"}},
                    TokenCase{"*7", {"number x0 \"*\" \"7\" < 7e0"}},
                    TokenCase{"+*7", {"number x0 \"+*\" \"7\" < 7e0"}},
                    TokenCase{"65535*4", {"number x65535 \"65535*\" \"4\" < 4e0"}},
                    TokenCase{"65536*4", {"number x65536 \"65536*\" \"4\" < 4e0"}},
                    TokenCase{"99999999999999999999999*4",
                              {"number x65536 \"99999999999999999999999*\" \"4\" < 4e0"}},
                    TokenCase{"2*\t7", {"other x2 \"2*\" \"\t7\""}},
                    TokenCase{"2**", {"other x2 \"2*\" \"*\""}},
                    TokenCase{"2*(1,2)", {"pair x2 \"2*\" \"(1,2)\""}}));

// The text of a pair runs through its closing parenthesis, blanks included, but a quoted text is
// given only up to the first blank. E5 starts with a letter, so it is other and not a malformed
// number.
INSTANTIATE_TEST_SUITE_P(
    OtherKinds, ValueTokenizerTest,
    testing::Values(TokenCase{"( 1 , 2 )", {"pair \"( 1 , 2 )\""}},
                    TokenCase{"T,1", {"truth \"T\""}}, TokenCase{"f", {"truth \"f\""}},
                    TokenCase{".FALSE./", {"truth \".FALSE.\""}},
                    TokenCase{"'a b'", {"text \"'a\""}}, TokenCase{"abc", {"other \"abc\""}},
                    TokenCase{"E5", {"other \"E5\""}}, TokenCase{")", {"other \")\""}}));

TEST(ValueTokenizerTest, ReadsNoMoreRecordsThanAskedFor) {
  ValueTokenizer values("1 2 3");
  std::array<ValueToken, 2> room;
  ASSERT_EQ(values.read(room), 2u);
  EXPECT_EQ(describe(room[1]), "number \"2\" 2e0");
  // The second read goes on where the first stopped. The 3 runs to the line end, so no values are
  // left although the end record has not been read.
  ASSERT_EQ(values.read(std::span(room).first(1)), 1u);
  EXPECT_EQ(describe(room[0]), "number \"3\" < 3e0");
  EXPECT_FALSE(values.holdsMoreValues());
}

TEST(ValueTokenizerTest, LeavesAPairRightAfterItsParenthesis) {
  ValueTokenizer values("(1x,2)");
  // The record shows the whole pair, yet the position is only past the opening parenthesis, so
  // number and take can then walk through the parts in order.
  EXPECT_EQ(describe(values.next()), "pair \"(1x,2)\"");
  EXPECT_EQ(describe(values.number()), "number \"1x\" bad");
  EXPECT_TRUE(values.take(','));
  EXPECT_EQ(describe(values.number()), "number \"2\" 2e0");
  // A take that does not match leaves the position alone, which is why the closing parenthesis can
  // still be taken next.
  EXPECT_FALSE(values.take(','));
  EXPECT_TRUE(values.take(')'));
  EXPECT_TRUE(values.atEnd());
}

// A star does not end a number here, so 1*2 is scanned as one text of length 3; splitting off a
// repeat count is left to the tokenizer. An empty text gives length 0.
TEST(ValueTokenizerTest, ScansANumberTextUpToWhereANumberEnds) {
  for (const auto& [text, length] : std::vector<std::pair<std::string_view, std::size_t>>{
           {"1.5", 3}, {"1 2", 1}, {"1,2", 1}, {"1/2", 1}, {"1)", 1}, {"1*2", 3}, {"", 0}}) {
    NumberScan number;
    EXPECT_EQ(scanNumber(text, number), length) << text;
  }
}

}  // namespace
}  // namespace jkspecies
