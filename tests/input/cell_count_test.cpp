// The count of a table's cell: whole numbers of at least 0 in decimal
// digits, perhaps a point and zeros after them, blanks around them; anything
// else is no count, however close it comes.
#include "input/cell_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace jkspecies {
namespace {

struct CellCase {
  std::string_view text;
  int count;
};

TEST(CellCountTest, CountsWholeNumbersAndRefusesTheRest) {
  const CellCase cases[] = {
      {"0", 0},
      {"7", 7},
      {"", 0},
      {"   ", 0},
      {"12", 12},
      {"050", 50},
      {"51", kMoreThanClasses},
      {"123456789012345678901234567890", kMoreThanClasses},
      {"3.0", 3},
      {"12.00", 12},
      {" 3 ", 3},
      {"\t3.0\t", 3},
      {"0.0", 0},
      // Close, but no counts: the reader names each such cell.
      {".0", kNotACount},
      {"3.", kNotACount},
      {".", kNotACount},
      {"3.5", kNotACount},
      {"3.01", kNotACount},
      {"NA", kNotACount},
      {"-1", kNotACount},
      {"+3", kNotACount},
      {"1e2", kNotACount},
      {"3 4", kNotACount},
      {"x", kNotACount},
      {"3,0", kNotACount},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(cellCount(c.text), c.count) << '"' << c.text << '"';
  }
}

struct AmountCase {
  std::string_view text;
  std::uint64_t amount;
};

// The individuals of a cell, exactly, however many digits it has, up to
// 2^63; the count is the amount capped, and the same texts are no count.
TEST(CellCountTest, TheAmountIsTheWholeNumberUpToTwoToTheSixtyThree) {
  const AmountCase cases[] = {
      {"0", 0},
      {"", 0},
      {"7", 7},
      {"51", 51},
      {"999", 999},
      {"1000", 1000},
      {" 123456 ", 123456},
      {"4294967296.00", 4294967296},
      {"00000000000000000000000000042", 42},
      {"9007199254740993", 9007199254740993},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", kMostIndividuals},
      {"9223372036854775809", kMostIndividuals},
      {"18446744073709551617", kMostIndividuals},
      {"123456789012345678901234567890", kMostIndividuals},
      {"3.5", kNotAnAmount},
      {"-1", kNotAnAmount},
      {"1e2", kNotAnAmount},
      {"123456789012345678901234567890x", kNotAnAmount},
  };
  for (const AmountCase& c : cases) {
    EXPECT_EQ(cellAmount(c.text), c.amount) << '"' << c.text << '"';
    const int count = cellCount(c.text);
    if (c.amount == kNotAnAmount) {
      EXPECT_EQ(count, kNotACount) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(count, c.amount > 50 ? kMoreThanClasses : static_cast<int>(c.amount))
          << '"' << c.text << '"';
    }
  }
}

// Every text of up to four bytes from digits, a point, a blank and a letter.
template <class Check>
void forEveryShortText(Check check) {
  const std::string alphabet = "0179. x";
  std::string text;
  for (std::size_t length = 0; length <= 4; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= alphabet.size();
    for (std::size_t n = 0; n < combinations; ++n) {
      text.clear();
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= alphabet.size()) {
        text += alphabet[rest % alphabet.size()];
      }
      check(text);
    }
  }
}

TEST(CellCountTest, TheShortCountIsTheCountOrLeavesTheTextToIt) {
  forEveryShortText([](const std::string& text) {
    const int quick = shortCount(text);
    if (quick != kNotACount) {
      EXPECT_EQ(quick, cellCount(text)) << '"' << text << '"';
    }
    const int amount = shortAmount(text);
    EXPECT_EQ(amount == kNotACount, quick == kNotACount) << '"' << text << '"';
    if (amount != kNotACount) {
      EXPECT_EQ(static_cast<std::uint64_t>(amount), cellAmount(text)) << '"' << text << '"';
    }
    // Empty cells and cells of one to three digits are always counted here.
    const bool usual =
        text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_EQ(quick != kNotACount, usual) << '"' << text << '"';
  });
}

TEST(CellCountTest, DigitsBeforeADelimiterAreCountedAsCellCountCountsThem) {
  for (std::size_t length = 0; length <= 5; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= 10;
    for (std::size_t n = 0; n < combinations; ++n) {
      std::string text;
      for (std::size_t i = 0, rest = n; i < length; ++i, rest /= 10) {
        text += static_cast<char>('0' + rest % 10);
      }
      const std::string delimited = text + ",9";
      EXPECT_EQ(delimitedDigitsCount(delimited.data(), text.size()), cellCount(text)) << text;
      EXPECT_EQ(delimitedDigitsAmount(delimited.data(), text.size()), cellAmount(text)) << text;
    }
  }
}

}  // namespace
}  // namespace jkspecies
