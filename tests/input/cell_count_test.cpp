#include "input/cell_count.h"

#include <gtest/gtest.h>

#include <string>

namespace jkspecies {
namespace {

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
