// A title without the blanks that end it.
#include "console_io/records.h"

#include <gtest/gtest.h>

#include <string>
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
  // A title of 80 columns with its last letter at every place, a space or a
  // tab among the blanks after it.
  for (std::size_t last = 0; last < 80; ++last) {
    std::string title(80, ' ');
    title[last] = 'L';
    if (last + 2 < title.size()) title[last + 2] = '\t';
    EXPECT_EQ(trimmedTitle(title), title.substr(0, last + 1)) << last;
  }
}

}  // namespace
}  // namespace jkspecies
