// The advice for a table handed to the packages: the checks of its counts
// over its first samples, the same in every layout the tally reads (dense
// lines of samples or of species, of doubles or ints, compressed lines
// either way), and the texts that name its parts in the caller's words.
#include "jkspecies/table_advice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jkspecies {
namespace {

// A table of counts, samples by species, row-major.
struct Grid {
  std::size_t samples = 0;
  std::size_t species = 0;
  std::vector<double> counts;

  // Row-major position: with 5 species, sample 2 and species 3 give 2 * 5 + 3 = 13. Nothing is
  // range-checked, so j must stay below species or the cell of a later sample is reached.
  double& at(std::size_t sample, std::size_t j) { return counts[sample * species + j]; }
};

// All cells start at 0, so the cases below set only what differs and can build sum rows with +=.
Grid grid(std::size_t samples, std::size_t species) {
  return {samples, species, std::vector<double>(samples * species, 0.0)};
}

// A grid laid out in one of the ways a caller holds a table, with the cells
// the lines point into.
struct Laid {
  // The lines point into the vectors held beside them, so a Laid has to outlive every use of its
  // lines. Moving one carries the buffers along, but the lines of a copy would still point into
  // the vectors of the original.
  std::string name;
  CountLines lines;
  std::vector<DenseLine> dense;
  std::vector<double> doubles;
  std::vector<std::int32_t> ints;
  std::vector<std::int32_t> pointers;
  std::vector<std::int32_t> indices;
};

enum class Layout {
  kSampleLinesOfDoubles,
  kSpeciesLinesOfInts,
  kCompressedSamples,
  kCompressedSpecies
};

Laid laidOut(const Grid& g, Layout layout) {
  Laid out;
  // Two of the layouts have a sample per line and two a species per line; this one flag sets the
  // number of lines, their length and how cell reads the grid.
  const bool samplesLines =
      layout == Layout::kSampleLinesOfDoubles || layout == Layout::kCompressedSamples;
  out.lines.linesAreSamples = samplesLines;
  // Stays true in every layout: it says how the caller sees the table, which is apart from how the
  // memory is laid out.
  out.lines.samplesAreRows = true;
  out.lines.lines = samplesLines ? g.samples : g.species;
  out.lines.length = samplesLines ? g.species : g.samples;
  const auto cell = [&](std::size_t line, std::size_t i) {
    return samplesLines ? g.counts[line * g.species + i] : g.counts[i * g.species + line];
  };
  switch (layout) {
    case Layout::kSampleLinesOfDoubles:
      out.name = "dense sample lines of doubles";
      out.doubles = g.counts;
      for (std::size_t s = 0; s < g.samples; ++s) {
        // Neighbouring cells of a sample are one double apart; the stride is given in bytes, not
        // in elements.
        out.dense.push_back(
            {out.doubles.data() + s * g.species, sizeof(double), CellType::kFloat64});
      }
      break;
    case Layout::kSpeciesLinesOfInts:
      out.name = "dense species lines of ints, strided";
      // The ints are complete before a pointer into them is taken below, since push_back may move
      // the buffer. The cast holds only for whole counts within the range of int32, so a grid with
      // cells such as 3.5 or 1e300 must not come here.
      for (const double value : g.counts) out.ints.push_back(static_cast<std::int32_t>(value));
      for (std::size_t j = 0; j < g.species; ++j) {
        // The ints stay row-major, so species j starts at element j and its next sample lies a
        // whole row further on: 20 bytes for 5 species of 4 bytes each.
        out.dense.push_back({out.ints.data() + j,
                             static_cast<std::ptrdiff_t>(g.species * sizeof(std::int32_t)),
                             CellType::kInt32});
      }
      break;
    case Layout::kCompressedSamples:
    case Layout::kCompressedSpecies:
      out.name = samplesLines ? "compressed sample lines" : "compressed species lines";
      // The pointers begin with 0 and gain one end per line, so there is one more of them than
      // lines, and line k holds the entries from pointers[k] up to, not including, pointers[k +
      // 1]. A first line {3, 0, 1} gives indices 0 and 2, values 3 and 1, and pointers 0, 2.
      out.pointers.push_back(0);
      for (std::size_t line = 0; line < out.lines.lines; ++line) {
        for (std::size_t i = 0; i < out.lines.length; ++i) {
          if (cell(line, i) != 0.0) {
            out.indices.push_back(static_cast<std::int32_t>(i));
            out.doubles.push_back(cell(line, i));
          }
        }
        // Pushed for a line without counts too, which then repeats the previous end; without it
        // the later lines would shift.
        out.pointers.push_back(static_cast<std::int32_t>(out.indices.size()));
      }
      // The spans are taken once the three vectors are full, because a later push_back could move
      // the cells away from under them.
      out.lines.compressed = CompressedLines{std::span<const std::int32_t>(out.pointers),
                                             std::span<const std::int32_t>(out.indices),
                                             std::span<const double>(out.doubles)};
      break;
  }
  // In the compressed layouts no dense line was pushed, so this is empty there and the counts are
  // found through compressed alone.
  out.lines.dense = out.dense;
  return out;
}

constexpr Layout kLayouts[] = {Layout::kSampleLinesOfDoubles, Layout::kSpeciesLinesOfInts,
                               Layout::kCompressedSamples, Layout::kCompressedSpecies};

struct CountsCase {
  const char* name;
  Grid table;
  bool incidence;
  // How many of the first samples the checks look at; the expected columns and the sum follow from
  // these alone.
  std::size_t watched;
  std::vector<std::size_t> constant;
  std::vector<std::size_t> aboveOne;
  bool lastIsSum;
};

// Builds the tables with the findings expected of them. Some tables are used twice, with one flag
// or one cell changed, so that the difference in the findings has a single cause.
std::vector<CountsCase> countsCases() {
  std::vector<CountsCase> cases;
  {
    // Presences beside a year.
    Grid g = grid(6, 5);
    for (std::size_t s = 0; s < 6; ++s) {
      g.at(s, s % 5) = 1;
      g.at(s, (s + 2) % 5) = 1;
      // Set after the presences, because these fall on species 2 as well (in samples 0, 2 and 5)
      // and must be overwritten for the year to stay constant.
      g.at(s, 2) = 2024;
    }
    // The constant is found in both cases, but a count above 1 is odd only among presences, so
    // aboveOne is empty when the same grid is read as counts.
    cases.push_back({"a year among presences", g, true, 6, {2}, {2}, false});
    cases.push_back({"a year among counts", g, false, 6, {2}, {}, false});
  }
  {
    // Three sites and their sums.
    Grid g = grid(4, 3);
    const double rows[3][3] = {{3, 0, 1}, {1, 2, 0}, {0, 5, 1}};
    for (std::size_t s = 0; s < 3; ++s) {
      for (std::size_t j = 0; j < 3; ++j) {
        g.at(s, j) = rows[s][j];
        // Sample 3 gathers the sums as the sites are filled in: 3 + 1 + 0 = 4, 0 + 2 + 5 = 7 and 1
        // + 0 + 1 = 2.
        g.at(3, j) += rows[s][j];
      }
    }
    cases.push_back({"a sum row", g, false, 4, {}, {}, true});
    // The grid was copied into the case before, so this changes only the next one: species 1 now
    // has 8 against a sum of 7, and one such column is enough to make the row no sum.
    g.at(3, 1) += 1;
    cases.push_back({"a last row off the sum by one", g, false, 4, {}, {}, false});
  }
  {
    // 1,000 species: the first 65 samples are looked at; a constant there
    // shows, a sum row below them does not.
    Grid g = grid(100, 1000);
    for (std::size_t s = 0; s < 99; ++s) {
      // The change from 9 to 4 comes at sample 80, past the 65 looked at, so species 7 is reported
      // although it is not constant over the whole table.
      g.at(s, 7) = s < 80 ? 9 : 4;
      // The added presence never lands on species 7: s * 13 leaves a remainder of 7 by 1000 first
      // at s = 539, far past the last sample here. Otherwise the run of 9s would be broken.
      g.at(s, (s * 13) % 1000) += 1;
      // Sample 99 is a true sum of the 99 above it, yet lastIsSum is expected false, because the
      // last row is not among the samples looked at.
      for (std::size_t j = 0; j < 1000; ++j) g.at(99, j) += g.at(s, j);
    }
    cases.push_back({"the first samples of a wide table", g, false, 65, {7}, {}, false});
  }
  {
    // 30,000 species: two samples looked at, too few for a constant and for
    // counts among presences (a species absent from both looks like one of
    // presences).
    Grid g = grid(8, 30000);
    for (std::size_t s = 0; s < 8; ++s) {
      for (std::size_t j = 0; j < 30000; j += 3) g.at(s, j) = 1;
      // Species 1 is no multiple of 3, so it gets no presence from the loop above and holds 5 in
      // all eight samples: both a constant and a count among presences, had more than two samples
      // been looked at.
      g.at(s, 1) = 5;
    }
    cases.push_back({"two samples of presences", g, true, 2, {}, {}, false});
    cases.push_back({"two samples of counts", g, false, 2, {}, {}, false});
  }
  return cases;
}

// Runs each case through the four layouts and expects the same findings, so a failure in one
// layout alone points to how its lines are read, and a failure in all four to the checks
// themselves.
TEST(CountChecksTest, TheFirstSamplesInEveryLayout) {
  for (const CountsCase& c : countsCases()) {
    for (const Layout layout : kLayouts) {
      // Kept in a variable of its own because checkCounts reads through pointers into it.
      const Laid laid = laidOut(c.table, layout);
      const CountChecks checks = checkCounts(laid.lines, c.incidence);
      const std::string where = std::string(c.name) + ", " + laid.name;
      EXPECT_EQ(checks.samples, c.table.samples) << where;
      EXPECT_EQ(checks.species, c.table.species) << where;
      EXPECT_EQ(checks.watched, c.watched) << where;
      EXPECT_EQ(checks.constant, c.constant) << where;
      EXPECT_EQ(checks.aboveOne, c.aboveOne) << where;
      EXPECT_EQ(checks.lastIsSum, c.lastIsSum) << where;
    }
  }
}

TEST(CountChecksTest, CellsThatAreNoCountsCountAsNone) {
  // A constant of 3 but for a cell of 3.5 (the tally fails the table; the
  // checks only must not take it for 3), and a large count held past the cap.
  Grid g = grid(5, 3);
  // Five samples are enough for a constant to be reported, so the empty result below comes from
  // the cells and not from a table too short.
  for (std::size_t s = 0; s < 5; ++s) {
    g.at(s, 0) = 3;
    g.at(s, 1) = 1e300;
    g.at(s, 2) = 70000;
  }
  g.at(2, 0) = 3.5;
  // Only this layout is used: 3.5 would lose its half in the cast to int32, and 1e300 does not fit
  // at all.
  const Laid laid = laidOut(g, Layout::kSampleLinesOfDoubles);
  const CountChecks checks = checkCounts(laid.lines, false);
  EXPECT_TRUE(checks.constant.empty());
  // Species 0 settles this: with 3.5 counted as none, the samples above add up to 3 + 3 + 0 + 3 =
  // 9 against 3 in the last. Counts held at a cap cannot tell a sum from its parts.
  EXPECT_FALSE(checks.lastIsSum);
}

// With no samples there are no lines, though the table still has four species; the advice must
// come out empty even when the naming is left at its defaults.
TEST(CountChecksTest, AnEmptyTableHasNothingToSay) {
  const Laid laid = laidOut(grid(0, 4), Layout::kSampleLinesOfDoubles);
  const CountChecks checks = checkCounts(laid.lines, true);
  EXPECT_EQ(checks.watched, 0U);
  EXPECT_EQ(tableAdvice(checks, TableNaming{}), "");
}

// The findings and names given to tableAdvice, with the whole text expected back. The views refer
// to string literals, so they stay valid when a case is copied into the vector.
struct AdviceCase {
  const char* name;
  CountChecks counts;
  std::vector<std::string_view> species;
  // Where each species stands in the caller's table when other columns lie between them; when
  // empty, a species stands at its own index.
  std::vector<std::size_t> speciesAt;
  std::optional<std::string_view> lastSampleName;
  std::string_view lastSample;
  // The argument, in the caller's syntax, that would turn the table round. When it is empty, no
  // advice about the direction is given.
  std::string_view otherWay;
  // The number the caller gives the first row or column: 1 or 0. It is added to a position before
  // it is shown.
  std::size_t firstNumber;
  std::string advice;
};

// Findings with nothing wrong in them, for a case to add to. Watched equals samples, which makes
// the texts say "every row"; a case that wants "the first 65 rows" has to lower it.
CountChecks counts(std::size_t samples, std::size_t species, bool incidence, bool rows = true) {
  CountChecks out;
  out.samples = samples;
  out.species = species;
  out.incidence = incidence;
  out.samplesAreRows = rows;
  out.watched = samples;
  return out;
}

std::vector<AdviceCase> adviceCases() {
  std::vector<AdviceCase> cases;
  cases.push_back({"nothing wrong",
                   counts(12, 4, true),
                   {"Carabus", "Nebria", "Amara", "Bembidion"},
                   {},
                   "12",
                   "row 12 of x",
                   "samples = \"columns\"",
                   1,
                   ""});
  // Both names are caught by their first word, and each gives a line of its own, in the order of
  // the species.
  cases.push_back({"metadata names",
                   counts(12, 4, false),
                   {"Carabus", "Year", "Amara", "site_no"},
                   {},
                   std::nullopt,
                   "row 12 of x",
                   "",
                   1,
                   "column \"Year\" is named as metadata, not as a species: if it is not one, drop "
                   "it from x\ncolumn \"site_no\" is named as metadata, not as a species: if it is "
                   "not one, drop it from x\n"});
  {
    CountChecks c = counts(12, 3, true);
    c.constant = {1};
    c.aboveOne = {1};
    // One species with two findings gives two lines. Its names are empty, so it is shown by
    // number: species 1 stands at position 2, and counting from 1 makes that column 3.
    cases.push_back({"a constant column, unnamed, after a group column",
                     c,
                     {"", "", ""},
                     {0, 2, 3},
                     std::nullopt,
                     "row 12 of x",
                     "",
                     1,
                     "column 3 holds the same count above 1 in every row: if it is not a species, "
                     "drop it from x\ncolumn 3 holds counts above 1 where the other species "
                     "columns hold 0 and 1 alone: if it is not a species, drop it from x\n"});
  }
  {
    CountChecks c = counts(40, 30, true);
    // Seven species are given: 0, 2, 4, 6 and 8 are written out as columns 1 to 9, and 10 and 12
    // become the "2 more columns". The list is set by hand, so only its wording is tested here,
    // not whether counts would lead to it.
    c.aboveOne = {0, 2, 4, 6, 8, 10, 12};
    cases.push_back(
        {"five columns named, the rest counted",
         c,
         {},
         {},
         std::nullopt,
         "row 40 of x",
         "",
         1,
         "column 1 holds counts above 1 where the other species columns hold 0 and 1 "
         "alone: if it is not a species, drop it from x\ncolumn 3 holds counts above 1 "
         "where the other species columns hold 0 and 1 alone: if it is not a species, "
         "drop it from x\ncolumn 5 holds counts above 1 where the other species columns "
         "hold 0 and 1 alone: if it is not a species, drop it from x\ncolumn 7 holds "
         "counts above 1 where the other species columns hold 0 and 1 alone: if it is "
         "not a species, drop it from x\ncolumn 9 holds counts above 1 where the other "
         "species columns hold 0 and 1 alone: if it is not a species, drop it from x\n2 "
         "more columns hold counts above 1 where the other species columns hold 0 and 1 "
         "alone\n"});
  }
  {
    CountChecks c = counts(100, 1000, false);
    // Fewer samples watched than the table has, so the text must not claim the constant for every
    // row.
    c.watched = 65;
    c.constant = {7};
    cases.push_back({"a constant over the first rows, numbered from 0",
                     c,
                     {},
                     {},
                     std::nullopt,
                     "row 99",
                     "",
                     0,
                     "column 7 holds the same count above 1 in each of the first 65 rows: if it is "
                     "not a species, drop it from the table\n"});
  }
  {
    CountChecks c = counts(9, 5, true, false);
    // With species as rows the finding is worded by row, and the name is used in place of the
    // number.
    c.aboveOne = {4};
    cases.push_back({"counts among presences, species as rows",
                     c,
                     {"a", "b", "c", "d", "abund"},
                     {},
                     "s9",
                     "column 9 of x",
                     "samples = \"rows\"",
                     1,
                     "row \"abund\" holds counts above 1 where the other species rows hold 0 and 1 "
                     "alone: if it is not a species, drop it from x\n"});
  }
  {
    CountChecks c = counts(13, 4, false);
    c.lastIsSum = true;
    // The last sample is both named as a total and equal to the sum; the name takes precedence and
    // only one line is written. The spaces and the capital in " Total " do not hide it.
    cases.push_back({"a total row, named and summed: one text",
                     c,
                     {},
                     {},
                     " Total ",
                     "row 13 of x",
                     "",
                     1,
                     "the last row is named as a total: delete row 13 of x, which is no sample or "
                     "site\n"});
    cases.push_back(
        {"a sum row",
         c,
         {},
         {},
         "13",
         "row 13 of x",
         "",
         1,
         "the last row is the sum of the rows above it: delete row 13 of x, which is no "
         "sample or site\n"});
    // The same finding seen the other way round: the last sample is now a column, and what it sums
    // stands before it rather than above it. The cases already pushed hold their own copies of c.
    c.samplesAreRows = false;
    cases.push_back({"a sum column",
                     c,
                     {},
                     {},
                     std::nullopt,
                     "column 13 of x",
                     "",
                     1,
                     "the last column is the sum of the columns before it: delete column 13 of x, "
                     "which is no sample or site\n"});
  }
  const std::vector<std::string_view> samplesNames = {"s1", "s2", "s3", "s4", "s5",
                                                      "s6", "s7", "s8", "s9", "s10"};
  // 30 samples are neither more than 50 nor needed to be, since the names s1 to s10 count up like
  // those of samples; more samples than species is then enough.
  cases.push_back({"species as rows, named as samples",
                   counts(30, 10, true),
                   samplesNames,
                   {},
                   std::nullopt,
                   "row 30 of x",
                   "samples = \"columns\"",
                   1,
                   "x has 30 samples (rows) and only 10 species (columns), whose names look like "
                   "samples' names: if its rows are species, give samples = \"columns\"\n"});
  cases.push_back({"species as columns, named as samples",
                   counts(30, 10, true, false),
                   samplesNames,
                   {},
                   std::nullopt,
                   "column 30 of x",
                   "samples = \"rows\"",
                   1,
                   "x has 30 samples (columns) and only 10 species (rows), whose names look like "
                   "samples' names: if its columns are species, give samples = \"rows\"\n"});
  cases.push_back({"species as rows, of a table that says where its samples are",
                   counts(30, 10, true),
                   samplesNames,
                   {},
                   std::nullopt,
                   "row 30 of x",
                   "",
                   1,
                   ""});
  // The names and the shape are those that gave advice above, but for counts of individuals the
  // direction is not questioned.
  cases.push_back({"species as rows, of abundance",
                   counts(30, 10, false),
                   samplesNames,
                   {},
                   std::nullopt,
                   "row 30 of x",
                   "samples = \"columns\"",
                   1,
                   ""});
  // The shape alone decides here, without names: 60 is more than 50 and exactly 4 * 15, so the
  // limit of four times is inclusive.
  cases.push_back({"four times as many samples and more than 50",
                   counts(60, 15, true),
                   {},
                   {},
                   std::nullopt,
                   "row 59",
                   "samples=\"columns\"",
                   0,
                   "the table has 60 samples (rows) and only 15 species (columns): if its rows are "
                   "species, give samples=\"columns\"\n"});
  // 4 * 16 = 64 is more than the 60 samples.
  cases.push_back({"fewer than four times as many",
                   counts(60, 16, true),
                   {},
                   {},
                   std::nullopt,
                   "row 59",
                   "samples=\"columns\"",
                   0,
                   ""});
  // 4 * 12 = 48 is reached, but the samples have to be more than 50, not just 50.
  cases.push_back({"four times as many, but 50",
                   counts(50, 12, true),
                   {},
                   {},
                   std::nullopt,
                   "row 49",
                   "samples=\"columns\"",
                   0,
                   ""});
  return cases;
}

// Compares the whole text, so the order of the lines, the line break that ends each and the
// absence of other advice are checked together with the wording.
TEST(TableAdviceTest, NamesThePartsInTheCallersWords) {
  for (const AdviceCase& c : adviceCases()) {
    TableNaming naming;
    naming.species = c.species;
    naming.speciesAt = c.speciesAt;
    naming.firstNumber = c.firstNumber;
    naming.lastSampleName = c.lastSampleName;
    naming.lastSample = c.lastSample;
    // The expected texts follow this pairing: cases that number from 1 speak of "x", those that
    // number from 0 of "the table". A new case has to keep to it.
    naming.table = c.firstNumber == 1 ? "x" : "the table";
    naming.otherWay = c.otherWay;
    EXPECT_EQ(tableAdvice(c.counts, naming), c.advice) << c.name;
  }
}

}  // namespace
}  // namespace jkspecies
