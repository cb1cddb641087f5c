// A title without the blanks that end it.
#include "console_io/records.h"

#include <gtest/gtest.h>

#include <string_view>

namespace jkspecies {
namespace {

TEST(TrimmedTitleTest, DropsTheSpacesAndTabsAtTheEndOnly) {
  struct Case {
    std::string_view title;
    std::string_view trimmed;
  };
  for (const Case& c : {Case{"SITE 1      ", "SITE 1"}, Case{" \tA B\t \t", " \tA B"},
                        Case{"    ", ""}, Case{"", ""}, Case{"NONE", "NONE"}, Case{"X\n ", "X\n"},
                        Case{std::string_view("Z\0 ", 3), std::string_view("Z\0", 2)}}) {
    EXPECT_EQ(trimmedTitle(c.title), c.trimmed) << testing::PrintToString(c.title);
  }
}

}  // namespace
}  // namespace jkspecies
