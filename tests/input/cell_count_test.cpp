// The count of a table's cell: whole numbers of at least 0 in decimal
// digits, perhaps a point and zeros after them, blanks around them; anything
// else is no count, however close it comes.
#include "input/cell_count.h"

#include <gtest/gtest.h>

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
    }
  }
}

}  // namespace
}  // namespace jkspecies
