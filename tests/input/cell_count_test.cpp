// The count of a table's cell: whole numbers of at least 0 in decimal
// digits, perhaps a point and zeros after them, blanks around them; anything
// else is no count, however close it comes.
#include "input/cell_count.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace jkspecies
