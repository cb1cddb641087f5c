// The rules by which a table looks wrong: metadata and total names, and the
// columns and last rows that counts give.
#include "jkspecies/table_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jkspecies {
namespace {

// The two flags are separate answers from two functions; both are checked for every name.
struct NameCase {
  std::string_view name;
  bool metadata;
  bool total;
};

// Case, outer spaces, and what follows the first word do not matter: "site_no", "plot2" and "Date
// (UTC)" are metadata. A species that merely begins with the same letters is not, as "xanthoria"
// beside "x". A total has to be the whole name, so "Sum of counts" is none.
const NameCase kNameCases[] = {
    {"year", true, false},
    {"Year", true, false},
    {"DATE", true, false},
    {"site_no", true, false},
    {"altitude_m", true, false},
    {"Date (UTC)", true, false},
    {"lat", true, false},
    {"Longitude", true, false},
    {"x", true, false},
    {"Y", true, false},
    {"plot2", true, false},
    {" depth ", true, false},
    {"pH", true, false},
    {"notes", true, false},
    {"Carabus nemoralis", false, false},
    {"OTU_123", false, false},
    {"Idotea balthica", false, false},
    {"Long-tailed tit", false, false},
    {"Sitta europaea", false, false},
    {"xanthoria", false, false},
    {"", false, false},
    {"Total", false, true},
    {"totals", false, true},
    {" SUM ", false, true},
    {"Sum of counts", false, false},
    {"subtotal", false, false},
};

TEST(TableNamesTest, MetadataByTheFirstWordAndTotalsByTheWholeName) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(isMetadataName(c.name), c.metadata) << '"' << c.name << '"';
    EXPECT_EQ(isTotalName(c.name), c.total) << '"' << c.name << '"';
  }
}

struct SamplesNamesCase {
  std::vector<std::string_view> names;
  bool alike;
};

// At least two names are needed, with the same stem and numbers rising by exactly one in the order
// given. The stem may be empty, as for years, and the number may grow a digit, as from 9 to 10.
// Numbers of nine digits are still read; those of ten are not taken as samples.
const SamplesNamesCase kSamplesNamesCases[] = {
    {{"s1", "s2", "s3"}, true},
    {{"trap 1", "trap 2"}, true},
    {{"2019", "2020", "2021"}, true},
    {{"plot9", "plot10"}, true},
    {{"s1"}, false},
    {{}, false},
    {{"s1", "s3"}, false},
    {{"s2", "s1"}, false},
    {{"s1", "t2"}, false},
    {{"Carabus", "Nebria"}, false},
    {{"s1", "s"}, false},
    {{"OTU_1234567890", "OTU_1234567891"}, false},
    {{"OTU_123456789", "OTU_123456790"}, true},
};

TEST(TableNamesTest, SamplesNamesCountUpByOneAfterOneStem) {
  for (const SamplesNamesCase& c : kSamplesNamesCases) {
    // The names joined in quotes for the failure message, since a list of names has no label of
    // its own.
    std::string shown;
    for (const std::string_view name : c.names) shown += '"' + std::string(name) + "\" ";
    EXPECT_EQ(namesLookLikeSamples(c.names), c.alike) << shown;
  }
}

using Rows = std::vector<std::vector<std::uint64_t>>;

// The width comes from the first row, so the rows of a case must be equally long; a case without
// rows gets no columns. The cap is the largest count the checks hold exactly.
ColumnChecks checksOf(const Rows& rows, std::uint32_t cap = 65535) {
  ColumnChecks checks(rows.empty() ? 0 : rows[0].size(), cap);
  for (const auto& row : rows) checks.addRow(row);
  return checks;
}

struct CountsCase {
  const char* name;
  Rows rows;
  // Set low, at 51, in the cases where counts run into it. There 60, 70, 80, 90 and 99 are all
  // held alike and must not pass for a constant, while a constant 9 is still found.
  std::uint32_t cap;
  // Needs at least five rows and a count above 1: four rows of 7 give nothing, and a column of 1s
  // is a species found in every sample.
  std::vector<std::size_t> constant;
  // Expected only where the other columns are mostly presences. Two columns of twelve are more
  // than a tenth and are left alone, one of twelve is reported, and so is one of three in a small
  // table. Unlike a constant, it does not need five rows.
  std::vector<std::size_t> aboveOne;
  // The last row must match in every column and have at least two rows above it. Sums are compared
  // under the cap: 40 + 30 + 1 = 71 matches a last count of 51 when the cap is 51. {1, 0, 1} is
  // not reported though it equals the rows above it added up.
  bool lastIsSum;
};

const CountsCase kCountsCases[] = {
    {"a year beside presences",
     {{1, 0, 2024}, {0, 1, 2024}, {1, 1, 2024}, {0, 0, 2024}, {1, 0, 2024}},
     65535,
     {2},
     {2},
     false},
    {"four rows are too few for a constant",
     {{1, 0, 7}, {0, 1, 7}, {1, 1, 7}, {0, 1, 7}},
     65535,
     {},
     {2},
     false},
    {"a constant 1 is a species in every sample", {{1, 1}, {1, 0}, {1, 1}}, 65535, {}, {}, false},
    {"a capped constant is no constant",
     {{3, 60}, {1, 70}, {2, 80}, {1, 90}, {2, 99}},
     51,
     {},
     {},
     false},
    {"a constant below the cap", {{3, 9}, {1, 9}, {2, 9}, {1, 9}, {2, 9}}, 51, {1}, {}, false},
    {"counts in most columns are an abundance table",
     {{3, 2, 0}, {1, 0, 1}, {5, 4, 1}},
     65535,
     {},
     {},
     false},
    {"one column of presences alone is not a table of them",
     {{1, 4}, {0, 2}, {1, 3}},
     65535,
     {},
     {},
     false},
    {"a sum row", {{1, 2, 0}, {3, 0, 1}, {0, 1, 1}, {4, 3, 2}}, 65535, {}, {}, true},
    {"counts in more than a tenth of many presences' columns",
     {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3}, {0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 4}},
     65535,
     {},
     {},
     false},
    {"counts in a tenth of them",
     {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1}, {0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
     65535,
     {},
     {10},
     false},
    {"a sum row past the cap", {{40, 2}, {30, 1}, {1, 0}, {51, 3}}, 51, {}, {}, true},
    {"a row of presences over rows of none",
     {{0, 0, 1}, {1, 0, 0}, {1, 0, 1}},
     65535,
     {},
     {},
     false},
    {"the sum of one row is a copy", {{1, 2}, {1, 2}}, 65535, {}, {}, false},
    {"a row that differs from the sum in one column",
     {{1, 2, 0}, {3, 0, 1}, {0, 1, 1}, {4, 3, 1}},
     65535,
     {},
     {},
     false},
};

TEST(TableNamesTest, SpeciesAsSamplesWhereTheShapeOrTheNamesSaySo) {
  struct Case {
    std::uint64_t samples;
    std::uint64_t species;
    bool alikeNames;
    // Turns off the rule for a single species: 3 samples of 1 species look like a list written the
    // wrong way round, unless the samples are grouped.
    bool grouped;
    bool likely;
  };
  const Case cases[] = {
      {10, 10, true, false, false},   // no more samples than species
      {11, 10, true, false, true},    // names like samples'
      {11, 10, false, false, false},  // a plain table
      {51, 12, false, false, true},   // more than 50, four times the species
      {51, 13, false, false, false},  // not four times
      {50, 10, false, false, false},  // not more than 50
      {3, 1, false, false, true},     // one site's list of species
      {3, 1, false, true, false},     // grouped samples of one species
      {1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(likelySpeciesAsSamples(c.samples, c.species, c.alikeNames, c.grouped), c.likely)
        << c.samples << " samples, " << c.species << " species";
  }
}

// Each case gets fresh checks and all four results are read from the same object, so a column that
// is both constant and above 1, like the year, must show up in both lists.
TEST(ColumnChecksTest, FindsConstantsCountsAmongPresencesAndSumRows) {
  for (const CountsCase& c : kCountsCases) {
    const ColumnChecks checks = checksOf(c.rows, c.cap);
    EXPECT_EQ(checks.constantColumns(), c.constant) << c.name;
    EXPECT_EQ(checks.columnsAboveOne(), c.aboveOne) << c.name;
    EXPECT_EQ(checks.lastRowIsSum(), c.lastIsSum) << c.name;
    EXPECT_EQ(checks.rows(), c.rows.size()) << c.name;
  }
}

TEST(ColumnChecksTest, CellsOfARowAddUpAndColumnsNotGivenAreZero) {
  ColumnChecks checks(3);
  // Five rows are the fewest for which a constant is reported. Columns 0 and 2 get no cell and
  // count as 0, which leaves column 1 as the only one above 1.
  for (int row = 0; row < 5; ++row) {
    checks.addCell(1, 2);
    checks.addCell(1, 3);  // the same cell given twice adds up: 5
    checks.endRow();
  }
  EXPECT_EQ(checks.constantColumns(), std::vector<std::size_t>{1});
  EXPECT_EQ(checks.columnsAboveOne(), std::vector<std::size_t>{1});
  // The rows above add up to 5 * 5 = 25 in column 1, so 10 is no sum.
  checks.addCell(1, 10);
  checks.addCell(7, 1);  // past the columns: left aside
  checks.endRow();
  EXPECT_FALSE(checks.lastRowIsSum());
  // Asking about the sum does not end the table: the row of 10 now belongs to the rows above, and
  // 25 + 10 = 35 makes this one their sum. The cell given past the columns has added nothing.
  checks.addCell(1, 35);
  checks.endRow();
  EXPECT_TRUE(checks.lastRowIsSum());
}

}  // namespace
}  // namespace jkspecies
