/*
 * Feeds tables of samples or sites against species, in either layout, to TableSource and compares
 * the data sets, line numbers, warnings and failures that come out. Listed cases state their
 * outcome by hand and are read at several read sizes and again in chunks on threads, since the
 * result must not depend on how the bytes arrive. The random tests take as their reference either
 * the one-thread read of the same table or numbers worked out from a grid of counts. The helpers
 * drain a source until next() returns false or throws a FatalDiagnostic.
 */
#include "input/table_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/warnings.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// One data set as the table should yield it: the title before its padding,
// S, t and f_1 .. f_n.
struct Expected {
  std::string title;
  double S;
  double t;
  // f[0] is f_1: a DataSet stores class i at index i, and seen() shifts the classes down by one.
  std::vector<double> f;

  // The doubles are compared exactly, which suits them: they are whole numbers.
  bool operator==(const Expected&) const = default;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected; without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  out << "{\"" << e.title << "\", S " << e.S << ", t " << e.t << ", f";
  for (const double f : e.f) out << ' ' << f;
  return out << '}';
}

struct Failure {
  std::string tag;
  std::string sentence;

  bool operator==(const Failure&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Failure& f) {
  return out << f.tag << ' ' << f.sentence;
}

// Everything a table yields: its data sets up to the end or the failure.
struct Outcome {
  // Data sets handed out before a failure stay here, so a case can expect both.
  std::vector<Expected> dataSets;
  std::optional<Failure> failure;
};

Expected seen(const DataSet& dataSet) {
  std::string title(dataSet.title.begin(), dataSet.title.end());
  // In a title of blanks alone find_last_not_of() gives npos, and npos + 1 wraps to 0: the whole
  // string is erased.
  title.erase(title.find_last_not_of(' ') + 1);
  const int n = classCount(dataSet.t);
  // Index 0 holds no class, hence the + 1. With t below 1, n is 0 and the range is empty.
  std::vector<double> f(dataSet.f.begin() + 1, dataSet.f.begin() + 1 + n);
  return {title, dataSet.S, dataSet.t, f};
}

// What Chao's estimator and ACE take of a data set, as text: n, or K and m.
std::string richnessOf(const DataSet& dataSet) {
  // CountGrid::expected() never writes this word, so a data set without richness cannot match
  // there.
  if (!dataSet.richness) return "none";
  const RichnessData& data = *dataSet.richness;
  std::ostringstream text;
  // 17 significant digits tell any two doubles apart. The default of 6 would show 123456789 and
  // 123456790 alike.
  text << std::setprecision(17);
  if (data.kind == RichnessData::Kind::kAbundance) {
    // No total can be -1, so a missing one stands out.
    text << "n " << (data.individuals ? *data.individuals : -1.0);
  } else {
    text << "K " << data.samples.value_or(0) << " m " << data.rareSamples.value_or(0);
  }
  if (data.beyondAbundant) text << ", beyond abundant";
  return text.str();
}

Outcome readTable(const std::string& input, const TableOptions& options, std::size_t chunkSize) {
  MemorySource source(input, chunkSize);
  TableSource table(source, options);
  Outcome outcome;
  DataSet dataSet;
  try {
    // The same DataSet goes into each call, so anything left over from the data set before would
    // show in the comparison.
    while (table.next(dataSet)) {
      outcome.dataSets.push_back(seen(dataSet));
      // Blanks fill the title after its name, even where a longer title
      // came before.
      const std::string& name = outcome.dataSets.back().title;
      // The padding needed is the field's length less the name's: none for a title cut to 80
      // bytes, 75 blanks for \"north\".
      EXPECT_EQ(std::string(dataSet.title.data(), dataSet.title.size()),
                name + std::string(kTitleLength - name.size(), ' '));
    }
  } catch (const FatalDiagnostic& failure) {
    outcome.failure = Failure{failure.tag(), failure.sentence()};
  }
  return outcome;
}

// The same from a regular file, the rows read on `threads` threads in
// chunks of `chunkBytes`.
Outcome readTableOnThreads(const std::string& input, TableOptions options, std::size_t threads,
                           std::size_t chunkBytes) {
  options.threads = threads;
  options.chunkBytes = chunkBytes;
  // The last argument makes the source stand for a regular file, which can be read in chunks.
  MemorySource source(input, 4096, true);
  TableSource table(source, options);
  Outcome outcome;
  DataSet dataSet;
  try {
    while (table.next(dataSet)) outcome.dataSets.push_back(seen(dataSet));
  } catch (const FatalDiagnostic& failure) {
    outcome.failure = Failure{failure.tag(), failure.sentence()};
  }
  return outcome;
}

// Options for a table of presences. The name set here is the title of the one data set that an
// ungrouped table gives, and it appears in the message of a failed read. The form stays at its
// default, in which t is the number of samples, up to 50.
TableOptions incidence(std::optional<std::string> group = std::nullopt, bool transposed = false) {
  TableOptions options;
  options.kind = TableKind::kIncidence;
  options.groupColumn = std::move(group);
  options.transposed = transposed;
  options.inputName = "plot.csv";
  options.inputShown = "plot.csv";
  return options;
}

// No name is set: an abundance data set takes its title from its row, its column or its group.
TableOptions abundance(bool transposed = false) {
  TableOptions options;
  options.kind = TableKind::kAbundance;
  options.transposed = transposed;
  return options;
}

// `options` with a change.
TableOptions with(TableOptions options, void (*change)(TableOptions&)) {
  // `options` came by value, so the change touches this copy alone. The parameter is a plain
  // function pointer: a lambda passed to it must capture nothing.
  change(options);
  return options;
}

// f_1 .. f_50, all 0 but for the classes given.
std::vector<double> fifty(std::initializer_list<std::pair<int, double>> classes) {
  std::vector<double> f(50, 0.0);
  // Class i goes to index i - 1, so i must lie between 1 and 50: {50, 1} sets f[49].
  for (const auto& [i, count] : classes) f[static_cast<std::size_t>(i - 1)] = count;
  return f;
}

// A table of `samples` rows: A present in all of them, B in the first 50, C
// in the first only, D in the first 51, E in none.
std::string manySamples(int samples) {
  // With 300 samples, C gives f_1 = 1 and B gives f_50 = 1. A, in 300, and D, in 51, lie past the
  // last class and count in S only, so S is 4 and t stays at 50. It takes at least 51 rows for B
  // and D to reach their numbers.
  std::string table = "sample,A,B,C,D,E\n";
  for (int i = 1; i <= samples; ++i) {
    table += 's';
    table += std::to_string(i);
    table += ",1,";
    table += i <= 50 ? "1," : "0,";
    table += i == 1 ? "1," : "0,";
    table += i <= 51 ? "1," : "0,";
    table += "0\n";
  }
  return table;
}

// The same with species as rows.
std::string manySamplesTransposed(int samples) {
  std::string table = "species";
  for (int i = 1; i <= samples; ++i) {
    table += ",s";
    table += std::to_string(i);
  }
  // Writes one species present in the first `present` samples, which are the cells that
  // manySamples() puts in that species' column. The lambda appends to `table`, so the calls must
  // follow the header's line end.
  const auto row = [&](const char* name, int present) {
    table += name;
    for (int i = 1; i <= samples; ++i) table += i <= present ? ",1" : ",0";
    table += "\n";
  };
  table += "\n";
  row("A", samples);
  row("B", 50);
  row("C", 1);
  row("D", 51);
  row("E", 0);
  return table;
}

struct TableCase {
  std::string name;
  std::string input;
  TableOptions options;
  std::vector<Expected> dataSets;
  // Last and with a default, so that a case which expects no failure can leave it out.
  std::optional<Failure> failure = std::nullopt;
};

// Prints the name alone: some inputs are longer than a mebibyte.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// `shown` and `column` come with their quotes and escapes, as the message prints them. A long cell
// is cut after 20 characters and has its dots after the closing quote, so the caller must write
// that form out.
Failure badCell(const std::string& shown, const std::string& column, int line) {
  return {"TB-01", "cell " + shown + " in column " + column +
                       " is not a whole number of at least 0 on input line " +
                       std::to_string(line)};
}

Failure shape(const std::string& sentence) { return {"TB-02", sentence}; }

const std::string kStrict = " (libcsv: error parsing data while strict checking enabled)";

class TableSourceTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableSourceTest, YieldsTheDataSetsWhateverTheReadSize) {
  const TableCase& c = GetParam();
  // Reads of one byte split each CR LF and each doubled quote; 7 bytes cut cells at shifting
  // places; 4096 bytes take a small table whole.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    const Outcome outcome = readTable(c.input, c.options, chunk);
    EXPECT_EQ(outcome.dataSets, c.dataSets) << "reads of " << chunk << " bytes";
    EXPECT_EQ(outcome.failure, c.failure) << "reads of " << chunk << " bytes";
  }
}

// Chunks of a few rows, of one, and of none whole (the rest then read in
// turn), on two threads and on three.
TEST_P(TableSourceTest, YieldsTheSameDataSetsReadInChunksOnThreads) {
  const TableCase& c = GetParam();
  for (const std::size_t threads : {std::size_t{2}, std::size_t{3}}) {
    for (const std::size_t chunk : {std::size_t{5}, std::size_t{16}, std::size_t{64}}) {
      // On several threads a later chunk can be done before an earlier one. The data sets must
      // still come in table order, and the failure must be the one that reading in turn meets
      // first, with the same line number.
      const Outcome outcome = readTableOnThreads(c.input, c.options, threads, chunk);
      EXPECT_EQ(outcome.dataSets, c.dataSets) << threads << " threads, chunks of " << chunk;
      EXPECT_EQ(outcome.failure, c.failure) << threads << " threads, chunks of " << chunk;
    }
  }
}

// Here f_i is the number of species present in exactly i samples. In the first case A is in 3
// samples, B and C in 1 each and D in none: S 3, t 3, f {2, 0, 1}. A sample without species still
// counts in t, as group east shows with S 0, t 1 and f {0}. A header alone gives one empty data
// set, but none with a group column, because no row names a group.
INSTANTIATE_TEST_SUITE_P(
    Incidence, TableSourceTest,
    testing::Values(
        TableCase{"WholeTableIsOneDataSet",
                  "sample,A,B,C,D\ns1,1,0,1,0\ns2,1,1,0,0\ns3,1,0,0,0\n",
                  incidence(),
                  {{"plot.csv", 3, 3, {2, 0, 1}}}},
        TableCase{"AnyPositiveCountIsPresence",
                  "sample,A,B,C\ns1,5,0,00\ns2,12,007,0\n",
                  incidence(),
                  {{"plot.csv", 2, 2, {1, 1}}}},
        TableCase{"QuotedCellsWithCommasQuotesAndLineEnds",
                  "\"site, plot\",\"Carabus \"\"x\"\"\",\"Line\nbreak\",C\n"
                  "\"s,1\",\"1\", 1 ,\"\"\ns2,\"0\",,\" 1 \"\n",
                  incidence(),
                  {{"plot.csv", 3, 2, {3, 0}}}},
        TableCase{"EmptyCellsAreZero",
                  "sample,A,B,C\ns1,,1,\ns2,,,\n",
                  incidence(),
                  {{"plot.csv", 1, 2, {1, 0}}}},
        TableCase{"CarriageReturnLineFeed",
                  "sample,A,B\r\ns1,1,1\r\ns2,0,1\r\n",
                  incidence(),
                  {{"plot.csv", 2, 2, {1, 1}}}},
        TableCase{"LastLineWithoutLineEnd",
                  "sample,A,B\ns1,1,1\ns2,0,1",
                  incidence(),
                  {{"plot.csv", 2, 2, {1, 1}}}},
        TableCase{"EmptyLinesSkipped",
                  "\nsample,A,B\n\ns1,1,1\n  \n\r\ns2,0,1\n\n",
                  incidence(),
                  {{"plot.csv", 2, 2, {1, 1}}}},
        TableCase{"ByteOrderMarkBeforeTheHeader",
                  "\xEF\xBB\xBFplot,A,B\np1,1,0\np1,1,1\np2,0,1\n",
                  incidence("plot"),
                  {{"p1", 2, 2, {1, 1}}, {"p2", 1, 1, {1}}}},
        TableCase{"TabSeparated",
                  "sample\tA\tB\ns1\t1\t \ns2\t\t1\ns3\t \t\n",
                  incidence(),
                  {{"plot.csv", 2, 3, {2, 0, 0}}}},
        TableCase{"TabsOfTheHeaderAfterEmptyLines",
                  "\r\n\n  \nsample\tA\tB\ns1\t1\t0\n",
                  incidence(),
                  {{"plot.csv", 1, 1, {1}}}},
        TableCase{"TabSeparatedTakesCommasAsText",
                  "sample\tA\ns1\t1,5\n",
                  incidence(),
                  {},
                  badCell("\"1,5\"", "\"A\"", 2)},
        TableCase{"CommasWinOverTabs",
                  "sample,A\tB\ns1,x\n",
                  incidence(),
                  {},
                  badCell("\"x\"", "\"A\\tB\"", 2)},
        TableCase{"GroupColumnInTheMiddleInOrderOfFirstAppearance",
                  "sample,A,plot,B,C\ns1,1,north,0,1\ns2,0,south,1,1\ns3,1,north,1,0\n"
                  "s4,0,east,0,0\ns5,1,south,0,0\n",
                  incidence("plot"),
                  {{"north", 3, 2, {2, 1}}, {"south", 3, 2, {3, 0}}, {"east", 0, 1, {0}}}},
        TableCase{"GroupValuesQuoted",
                  "sample,A,plot\ns1,1,\"a,b\"\ns2,1,a\ns3,0,\"a,b\"\n",
                  incidence("plot"),
                  {{"a,b", 1, 2, {1, 0}}, {"a", 1, 1, {1}}}},
        TableCase{"GroupTitleCutTo80Bytes",
                  "sample,A,plot\ns1,1," + std::string(90, 'x') + "\n",
                  incidence("plot"),
                  {{std::string(80, 'x'), 1, 1, {1}}}},
        TableCase{
            "HeaderAloneIsAnEmptyDataSet", "sample,A,B", incidence(), {{"plot.csv", 0, 0, {}}}},
        TableCase{"HeaderAloneWithAGroupHasNoDataSets", "sample,A,plot\n", incidence("plot"), {}},
        TableCase{"MoreThanFiftySamples",
                  manySamples(300),
                  incidence(),
                  {{"plot.csv", 4, 50, fifty({{1, 1}, {50, 1}})}}},
        TableCase{"TransposedWholeTable",
                  "species,s1,s2,s3\nA,1,1,0\nB,0,0,1\nC,0,0,0\nD,1,1,1\n",
                  incidence(std::nullopt, true),
                  {{"plot.csv", 3, 3, {1, 1, 1}}}},
        TableCase{"TransposedGrouped",
                  "species,s1,s2,s3,s4\nplot,north,south,north,north\n"
                  "A,1,0,1,0\nB,0,1,0,0\nC,1,1,1,1\n",
                  incidence("plot", true),
                  {{"north", 2, 3, {0, 1, 1}}, {"south", 2, 1, {2}}}},
        TableCase{"TransposedMoreThanFiftySamples",
                  manySamplesTransposed(300),
                  incidence(std::nullopt, true),
                  {{"plot.csv", 4, 50, fifty({{1, 1}, {50, 1}})}}},
        TableCase{"TransposedHeaderAlone",
                  "species,s1,s2\n",
                  incidence(std::nullopt, true),
                  {{"plot.csv", 0, 2, {0, 0}}}}));

// Here f_i is the number of species with exactly i individuals. Row north has the counts 1, 1, 3,
// 51 and 0: S is 4, f_1 is 2 and f_3 is 1, while the 51 counts in S only and holds t at 50. Counts
// of any length up to the cell limit are accepted, since beyond 50 the class no longer matters.
// With sites as rows, those before a bad cell are handed out; transposed, a data set is complete
// only after the last row, so none is.
INSTANTIATE_TEST_SUITE_P(
    Abundance, TableSourceTest,
    testing::Values(
        TableCase{"OneDataSetPerRow",
                  "site,A,B,C,D,E\nnorth,1,1,3,51,0\nsouth,0,0,0,0,0\n"
                  "east,100000000000000000000000,2,2,,50\nwest,3,1,0,0,0\n",
                  abundance(),
                  {{"north", 4, 50, fifty({{1, 2}, {3, 1}})},
                   {"south", 0, 0, {}},
                   {"east", 4, 50, fifty({{2, 2}, {50, 1}})},
                   {"west", 2, 3, {1, 0, 1}}}},
        TableCase{"RowsBeforeABadCellAreHandedOut",
                  "site,A,B\nnorth,1,2\nsouth,3,NA\n",
                  abundance(),
                  {{"north", 2, 2, {1, 1}}},
                  badCell("\"NA\"", "\"B\"", 3)},
        TableCase{"TitleCutTo80Bytes",
                  std::string(90, 'y') + ",A\n" + std::string(90, 'x') + ",2\n",
                  abundance(),
                  {{std::string(80, 'x'), 1, 2, {0, 1}}}},
        TableCase{"CountOfAMebibyteOfDigits",
                  "site,A\nnorth," + std::string(std::size_t{1} << 20, '1'),
                  abundance(),
                  {{"north", 1, 50, fifty({})}}},
        TableCase{"TransposedOneDataSetPerColumn",
                  "species,north,south,east\nA,1,0,60\nB,2,0,1\nC,1,0,0\n",
                  abundance(true),
                  {{"north", 3, 2, {2, 1}}, {"south", 0, 0, {}}, {"east", 2, 50, fifty({{1, 1}})}}},
        TableCase{"TransposedBadCellBeforeAnyDataSet",
                  "species,north\nA,1\nB,x\n",
                  abundance(true),
                  {},
                  badCell("\"x\"", "\"north\"", 3)}));

// A separator is chosen from the header, a tab before a semicolon, unless one is forced. In the
// grouped abundance case site n pools p1 and p3: A has 1 + 2 = 3 and B has 40 + 11 = 51. Neither
// count of B passes 50, but their sum does, so B counts in S only, and S 2, t 50 and f_3 = 1
// result.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TableSourceTest,
    testing::Values(TableCase{"SemicolonsFromTheHeader",
                              "sample;A;B\ns1;1;0\ns2;1;1\n",
                              incidence(),
                              {{"plot.csv", 2, 2, {1, 1}}}},
                    TableCase{"TabsBeforeSemicolons",
                              "sample\tA;x\tB\ns1\t1\t0\n",
                              incidence(),
                              {{"plot.csv", 1, 1, {1}}}},
                    TableCase{"DelimiterForced",
                              "sample,x;A;B\ns1;1;1\n",
                              with(incidence(), [](TableOptions& o) { o.delimiter = ';'; }),
                              {{"plot.csv", 2, 1, {2}}}},
                    TableCase{"WholeNumbersWithZerosAfterThePoint",
                              "site,A,B,C,D\nnorth,1.0,2.00,0.0, 3.0 \n",
                              abundance(),
                              {{"north", 3, 3, {1, 1, 1}}}},
                    TableCase{"IdColumnAnywhere",
                              "A,site,B\n2,north,1\n",
                              with(abundance(), [](TableOptions& o) { o.idColumn = "site"; }),
                              {{"north", 2, 2, {1, 1}}}},
                    TableCase{"DroppedColumnsHoldAnything",
                              "site,date,A,note,B\nnorth,2024-05-01,2,x,1\nsouth,7,0,,1\n",
                              with(abundance(),
                                   [](TableOptions& o) {
                                     // Cells of a dropped column are not checked as counts:
                                     // 2024-05-01 would otherwise end the read with TB-01.
                                     o.dropColumns = {"date", "note"};
                                   }),
                              {{"north", 2, 2, {1, 1}}, {"south", 1, 1, {1}}}},
                    TableCase{"DropOfANameWithAComma",
                              "site,\"x,y\",A\nnorth,text,1\n",
                              with(abundance(), [](TableOptions& o) { o.dropColumns = {"x,y"}; }),
                              {{"north", 1, 1, {1}}}},
                    TableCase{"RowNamesOfRBesideAnIdColumn",
                              "\"\",\"plot\",\"A\"\n\"1\",\"p1\",3\n",
                              with(abundance(), [](TableOptions& o) { o.idColumn = "plot"; }),
                              {{"p1", 1, 3, {0, 0, 1}}}},
                    TableCase{"GroupedAbundanceAddsEachSpeciesCounts",
                              "plot,A,site,B\np1,1,n,40\np2,2,s,0\np3,2,n,11\n",
                              with(abundance(), [](TableOptions& o) { o.groupColumn = "site"; }),
                              {{"n", 2, 50, fifty({{3, 1}})}, {"s", 1, 2, {0, 1}}}},
                    TableCase{"TransposedAbundanceOfManyClasses",
                              "species,north,south\nA,1,7\nB,2,7\nC,1,0\nD,50,60\nE,3,7\n",
                              abundance(true),
                              {{"north", 5, 50, fifty({{1, 2}, {2, 1}, {3, 1}, {50, 1}})},
                               {"south", 4, 50, fifty({{7, 3}})}}},
                    TableCase{
                        "TransposedGroupedAbundancePoolsItsSites",
                        "species,p1,p2,p3\nsite,n,s,n\nA,1,1,1\nB,0,1,0\n",
                        with(abundance(true), [](TableOptions& o) { o.groupColumn = "site"; }),
                        {{"n", 1, 2, {0, 1}}, {"s", 2, 1, {2}}}},
                    TableCase{"QuotedCellOfExactlyAMebibyte",
                              "site,A\nnorth,\"" + std::string(std::size_t{1} << 20, '1') + "\"\n",
                              abundance(),
                              {{"north", 1, 50, fifty({})}}}));

INSTANTIATE_TEST_SUITE_P(
    Failures, TableSourceTest,
    testing::Values(
        TableCase{"NotAvailable",
                  "sample,A,Carabus\ns1,1,0\n\ns2,0,1\ns3,0,NA\n",
                  incidence(),
                  {},
                  badCell("\"NA\"", "\"Carabus\"", 5)},
        TableCase{"Negative", "sample,A\ns1,-1\n", incidence(), {}, badCell("\"-1\"", "\"A\"", 2)},
        TableCase{"Decimal", "sample,A\ns1,2.5\n", incidence(), {}, badCell("\"2.5\"", "\"A\"", 2)},
        TableCase{"Signed", "sample,A\ns1,+3\n", incidence(), {}, badCell("\"+3\"", "\"A\"", 2)},
        TableCase{"DigitsWithABlankBetween",
                  "sample,A\ns1,\"1 2\"\n",
                  incidence(),
                  {},
                  badCell("\"1 2\"", "\"A\"", 2)},
        TableCase{"LongTextCut",
                  "sample,A\ns1,abcdefghijklmnopqrstuvwxyz\n",
                  incidence(),
                  {},
                  badCell("\"abcdefghijklmnopqrst\"...", "\"A\"", 2)},
        TableCase{"LineEndsInsideQuotesCounted",
                  "sample,\"A\nB\",C\ns1,1,0\r\ns2,\"x\ny\",0\n",
                  incidence(),
                  {},
                  badCell("\"x\\x0Ay\"", "\"A\\x0AB\"", 5)},
        TableCase{"EmptyLinesBeforeTheHeaderCounted",
                  "\n \n\r\nsample,A\ns1,x\n",
                  incidence(),
                  {},
                  badCell("\"x\"", "\"A\"", 5)},
        TableCase{"RowTooLong",
                  "sample,A,B\ns1,1,0,1\n",
                  incidence(),
                  {},
                  shape("input line 2 has 4 cells where the header has 3")},
        TableCase{"RowTooShort",
                  "sample,A,B\n\ns1,1\n",
                  incidence(),
                  {},
                  shape("input line 3 has 2 cells where the header has 3")},
        TableCase{"RowOfOneCell",
                  "sample,A,B\r\ns1\r\n",
                  abundance(),
                  {},
                  shape("input line 2 has 1 cell where the header has 3")},
        TableCase{"LastRowTooShortWithoutLineEnd",
                  "sample,A,B\ns1,1,0\ns2,1",
                  incidence(),
                  {},
                  shape("input line 3 has 2 cells where the header has 3")},
        TableCase{"QuoteInsideAnUnquotedCell",
                  "sample,A\ns1,1\"\n",
                  incidence(),
                  {},
                  shape("quote out of place" + kStrict + " on input line 2")},
        TableCase{"TextAfterAClosingQuote",
                  "sample,A\ns1,1\ns2,\"1\"2\n",
                  incidence(),
                  {},
                  shape("quote out of place" + kStrict + " on input line 3")},
        TableCase{
            "QuoteNeverClosed",
            "sample,A\ns1,\"1\n\n",
            incidence(),
            {},
            shape("quoted cell not closed at the end of the input" + kStrict + " on input line 3")},
        TableCase{"CellOfMoreThanAMebibyte",
                  "sample,A\ns1,1\ns2,\"" + std::string((std::size_t{1} << 20) + 1, 'x') + "\"\n",
                  incidence(),
                  {},
                  shape("cell longer than 1048576 bytes (is a quote not closed?) on input line 3")},
        TableCase{"QuotedCellOfAMebibyteAndOneByte",
                  "site,A\nnorth,\"" + std::string((std::size_t{1} << 20) + 1, '1') + "\"\n",
                  abundance(),
                  {},
                  shape("cell longer than 1048576 bytes (is a quote not closed?) on input line 2")},
        TableCase{"QuotedCellOfAMebibyteWithADoubledQuoteAfter",
                  "site,A\nnorth,\"" + std::string(std::size_t{1} << 20, 'x') + "\"\"\"\n",
                  abundance(),
                  {},
                  shape("cell longer than 1048576 bytes (is a quote not closed?) on input line 2")},
        TableCase{"OneColumnOverSemicolonsWithCommasForced",
                  "sample\ns1;1;0\n",
                  incidence(),
                  {},
                  shape("the header splits into one column, but input line 2 holds 3 fields "
                        "separated by semicolons: give --delimiter=;")},
        TableCase{"GroupColumnCannotBeDropped",
                  "sample,site,A\ns1,x,1\n",
                  with(incidence("site"), [](TableOptions& o) { o.dropColumns = {"site"}; }),
                  {},
                  shape("column \"site\" cannot be dropped: it is the group column on input "
                        "line 1")},
        TableCase{"NoSuchIdColumn",
                  "sample,A\ns1,1\n",
                  with(incidence(), [](TableOptions& o) { o.idColumn = "plot"; }),
                  {},
                  shape("no column \"plot\" in the header on input line 1")},
        TableCase{"QuoteNeverClosedInALongTable",
                  "sample,A\ns1,\"1\n" + std::string(std::size_t{1} << 20, '\n'),
                  incidence(),
                  {},
                  shape("cell longer than 1048576 bytes (is a quote not closed?) on input line " +
                        std::to_string((1 << 20) + 1))},
        TableCase{"EmptyInput", "", incidence(), {}, shape("the input holds no header row")},
        TableCase{"EmptyLinesOnly",
                  "\xEF\xBB\xBF\n\r\n  \n",
                  abundance(),
                  {},
                  shape("the input holds no header row")},
        TableCase{"NoSuchGroupColumn",
                  "sample,A\r\ns1,1\r\n",
                  incidence("site"),
                  {},
                  shape("no column \"site\" in the header on input line 1")},
        TableCase{"GroupColumnMatchedExactly",
                  "sample,A,Site\ns1,1,a\n",
                  incidence("site"),
                  {},
                  shape("no column \"site\" in the header on input line 1")},
        TableCase{"TransposedSpeciesBeforeTheGroupRow",
                  "species,s1,s2\nA,1,0\nplot,a,b\n",
                  incidence("plot", true),
                  {},
                  shape("row \"A\" comes before the group row \"plot\" on input line 2")},
        TableCase{"TransposedWithoutTheGroupRow",
                  "species,s1\n",
                  incidence("plot", true),
                  {},
                  shape("the table ends without a row \"plot\" on input line 1")}));

TEST(TableSourceStreamingTest, HandsOutAnAbundanceRowAsSoonAsItIsRead) {
  std::string input = "site,A,B\n";
  for (int i = 0; i < 1000; ++i) {
    input += "site";
    input += std::to_string(i);
    input += ",1,2\n";
  }
  // Small reads let the read count show how far the table has come: all 1000 rows would take about
  // 1700 reads of 7 bytes.
  MemorySource source(input, 7);
  TableSource table(source, abundance());
  DataSet dataSet;
  // Before the first data set there is no line to name.
  EXPECT_EQ(table.lastLine(), std::nullopt);
  ASSERT_TRUE(table.next(dataSet));
  EXPECT_EQ(seen(dataSet), (Expected{"site0", 2, 2, {1, 1}}));
  EXPECT_EQ(table.lastLine(), 2);
  // The header and the first row are 9 + 10 bytes: three reads of 7.
  EXPECT_EQ(source.readCount(), 3u);
  // The three reads brought 21 bytes, so the second row had begun already; its data set names its
  // own line, 3.
  ASSERT_TRUE(table.next(dataSet));
  EXPECT_EQ(table.lastLine(), 3);
}

TEST(TableSourceStreamingTest, ReadsTheWholeIncidenceTableFirst) {
  MemorySource source("sample,A\ns1,1\ns2,1\n", 4);
  // Grouped by the id column, each sample is its own data set. The first one still has to wait for
  // the end of the table, as a later row could belong to the same group.
  TableSource table(source, incidence("sample"));
  DataSet dataSet;
  ASSERT_TRUE(table.next(dataSet));
  EXPECT_EQ(seen(dataSet), (Expected{"s1", 1, 1, {1}}));
  // 19 bytes in reads of 4, and the read that finds the end.
  EXPECT_EQ(source.readCount(), 6u);
  // An incidence data set is pooled from rows, so it has no line of its own.
  EXPECT_EQ(table.lastLine(), std::nullopt);
}

class FailingSource : public ByteSource {
 public:
  std::size_t read(std::span<char> buffer) override {
    if (served_) throw InputError("Input/output error");
    served_ = true;
    const std::string_view bytes = "sample,A\ns1,1\ns2";
    // copy() returns the number of bytes copied, which is what read() has to return.
    return bytes.copy(buffer.data(), std::min(buffer.size(), bytes.size()));
  }

 private:
  bool served_ = false;
};

TEST(TableSourceFailureTest, AnUnreadableSourceIsFatalAndStaysSo) {
  FailingSource source;
  TableSource table(source, incidence());
  DataSet dataSet;
  // The second call must throw the same failure. If it returned false instead, the caller would
  // take the part read for a complete table.
  for (int call = 0; call < 2; ++call) {
    try {
      table.next(dataSet);
      // Reached where next() returns. It records the failure without throwing, so the loop goes on
      // to the second call.
      ADD_FAILURE() << "no failure on call " << call;
    } catch (const FatalDiagnostic& failure) {
      EXPECT_EQ(failure.tag(), "IO-09");
      EXPECT_EQ(failure.sentence(), "cannot read plot.csv: Input/output error on input line 3");
    }
  }
}

// Each incidence data set carries its number of samples, all of them where
// t keeps 50; abundance data sets have none, also after an incidence one in
// the same DataSet.
struct SamplesCase {
  std::string name;
  std::string table;
  TableOptions options;
  // One entry for each data set, in the order handed out; nullopt where it is of abundance.
  std::vector<std::optional<std::uint64_t>> samples;
};

void PrintTo(const SamplesCase& c, std::ostream* out) { *out << c.name; }

class TableSamplesTest : public testing::TestWithParam<SamplesCase> {};

TEST_P(TableSamplesTest, AreTheSamplingUnitsOfEachDataSet) {
  const SamplesCase& c = GetParam();
  MemorySource source(c.table, 7);
  TableSource table(source, c.options);
  DataSet dataSet;
  dataSet.samples = 99;  // as an earlier data set may have left it
  std::vector<std::optional<std::uint64_t>> samples;
  while (table.next(dataSet)) samples.push_back(dataSet.samples);
  EXPECT_EQ(samples, c.samples);
}

// The numbers are of samples, whether or not they hold a species: south has one sample, without A,
// and still gives 1. With 300 samples t stops at 50, but `samples` keeps 300.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableSamplesTest,
    testing::Values(SamplesCase{"Grouped",
                                "sample,A,plot\ns1,1,north\ns2,0,south\ns3,1,north\ns4,1,north\n",
                                incidence("plot"),
                                {3, 1}},
                    SamplesCase{"MoreThanFifty", manySamples(300), incidence(), {300}},
                    SamplesCase{"HeaderAlone", "sample,A\n", incidence(), {0}},
                    SamplesCase{"TransposedGrouped",
                                "species,s1,s2,s3,s4\nplot,north,south,north,north\nA,1,0,1,0\n",
                                incidence("plot", true),
                                {3, 1}},
                    SamplesCase{"TransposedMoreThanFifty",
                                manySamplesTransposed(300),
                                incidence(std::nullopt, true),
                                {300}},
                    SamplesCase{"Abundance",
                                "site,A,B\nnorth,1,2\nsouth,0,3\n",
                                abundance(),
                                {std::nullopt, std::nullopt}},
                    SamplesCase{"AbundanceTransposed",
                                "species,north,south\nA,1,0\n",
                                abundance(true),
                                {std::nullopt, std::nullopt}}));

// In the finite form an incidence data set of K samples has K - 1 orders: t
// counts them, the species in every sample count in S only, and the data set
// says its form; abundance keeps the limit form whatever the incidence form.
TEST(TableFormTest, TheFiniteFormOfEachGroupsSamples) {
  const std::string table =
      "sample,A,B,C,plot\ns1,1,1,0,north\ns2,1,0,0,north\ns3,1,0,1,north\ns4,1,0,0,south\n";
  // Both layouts hold the same four samples, so the expectations below serve for either.
  for (const bool transposed : {false, true}) {
    SCOPED_TRACE(transposed);
    TableOptions options = incidence("plot", transposed);
    options.incidenceForm = CoefficientForm::kFinite;
    const std::string given =
        transposed ? "species,s1,s2,s3,s4\nplot,north,north,north,south\nA,1,1,1,1\nB,1,0,0,0\n"
                     "C,0,0,1,0\n"
                   : table;
    MemorySource source(given, 5);
    TableSource tableSource(source, options);
    DataSet dataSet;
    ASSERT_TRUE(tableSource.next(dataSet));
    // North: A in its 3 samples (S only), B and C in 1.
    EXPECT_EQ(dataSet.S, 3.0);
    EXPECT_EQ(dataSet.t, 2.0);
    EXPECT_EQ(dataSet.f[1], 2.0);
    EXPECT_EQ(dataSet.f[2], 0.0);
    EXPECT_EQ(dataSet.samples, 3u);
    EXPECT_EQ(dataSet.form, CoefficientForm::kFinite);
    ASSERT_TRUE(tableSource.next(dataSet));
    // South: one sample, no order.
    EXPECT_EQ(dataSet.S, 1.0);
    EXPECT_EQ(dataSet.t, 0.0);
    EXPECT_EQ(dataSet.samples, 1u);
    EXPECT_EQ(dataSet.form, CoefficientForm::kFinite);
    EXPECT_FALSE(tableSource.next(dataSet));
  }
  // Both the option and the used DataSet ask for the finite form here, so kLimit below can only
  // come from next() setting it.
  TableOptions options = abundance();
  options.incidenceForm = CoefficientForm::kFinite;
  MemorySource source("site,A\nnorth,2\n", 5);
  TableSource sites(source, options);
  DataSet dataSet;
  dataSet.form = CoefficientForm::kFinite;  // as an earlier data set may have left it
  ASSERT_TRUE(sites.next(dataSet));
  EXPECT_EQ(dataSet.form, CoefficientForm::kLimit);
  EXPECT_EQ(dataSet.samples, std::nullopt);
}

}  // namespace
}  // namespace jkspecies

namespace jkspecies {
namespace {

// Everything a table gives, warnings and hints included, and the line of
// each data set.
struct FullOutcome {
  std::vector<std::string> dataSets;  // title, S, t, f, samples, line
  std::string failure;
  // One text in the order written, so the order of the warnings is compared as well as their
  // words.
  std::string messages;

  bool operator==(const FullOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FullOutcome& o) {
  for (const std::string& d : o.dataSets) out << d << "\n";
  return out << o.failure << "\n" << o.messages;
}

FullOutcome readFully(const std::string& input, TableOptions options, std::size_t threads,
                      std::size_t chunkBytes) {
  MemorySink errors;
  Warnings warnings(&errors, &errors);
  // The options hold a pointer: `warnings` must outlive the table, and `errors` must outlive
  // `warnings`. The order of the declarations sees to both.
  options.warnings = &warnings;
  options.threads = threads;
  options.chunkBytes = chunkBytes;
  MemorySource source(input, 4096, true);
  FullOutcome outcome;
  {
    // The inner block destroys the table before the warnings are flushed, so whatever it reports
    // up to its end is in the messages.
    TableSource table(source, options);
    DataSet dataSet;
    try {
      while (table.next(dataSet)) {
        const Expected e = seen(dataSet);
        std::ostringstream text;
        text << e << " samples " << dataSet.samples.value_or(0) << " line "
             << table.lastLine().value_or(0) << " " << richnessOf(dataSet);
        outcome.dataSets.push_back(text.str());
      }
    } catch (const FatalDiagnostic& failure) {
      outcome.failure = failure.tag() + " " + failure.sentence();
    }
  }
  warnings.flush();
  outcome.messages = errors.bytes();
  return outcome;
}

// Tables of samples or sites by species with a group column, ids with
// blanks, quoted cells (line ends inside), empty groups, CR LF, blank lines,
// and now and then a bad cell, a short row or a quote out of place.
class RandomSampleTables {
 public:
  // One generator serves all the tables, so a table depends on the seed and on each draw made
  // before it.
  explicit RandomSampleTables(std::uint32_t seed) : random_(seed) {}

  // Both ends are included: pick(0, 3) can give 0, 1, 2 or 3.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // True once in `oneIn` calls on average; always true for 1.
  bool chance(int oneIn) { return pick(1, oneIn) == 1; }

  std::string table(int species, int rows) {
    std::string text = "id,g";
    for (int j = 0; j < species; ++j) {
      text += ",sp";
      text += std::to_string(j);
    }
    text += "\n";
    // These twelve are valid counts: 3.0 is 3, an empty cell is 0, and blanks or quotes around a 1
    // leave it 1. Bad cells are put in separately below, which keeps them rare.
    static const char* const kCells[] = {"0",   "1", "0",   "1",     "2",   "12",
                                         "3.0", "",  " 1 ", "\"1\"", "255", "0"};
    // n and the quoted n name the same group. The last two, the empty group and the one with a
    // line end inside, lie beyond the usual draw of 0 to 2.
    static const char* const kGroups[] = {"n", "s", "\"n\"", "", "\"a,\nb\""};
    for (int r = 0; r < rows; ++r) {
      // A blank line gives no row but moves the line numbers of everything after it.
      if (chance(20)) text += "\n";
      const bool quoted = chance(3);
      text += quoted ? "\"site " : "s";
      text += std::to_string(r);
      text += quoted ? "\"," : ",";
      // One row in six draws from all five groups, and two of those are the unusual ones, so about
      // one row in 15 has one of them.
      text += kGroups[pick(0, chance(6) ? 4 : 2)];
      // One row in 150 has a length drawn at random, from no cells to one too many; the draw can
      // also hit the right length.
      const int cells = chance(150) ? pick(0, species + 1) : species;
      for (int j = 0; j < cells; ++j) {
        text += ",";
        // One cell in 400 is bad: NA is no count, and x with a quote after it has the quote out of
        // place. A table of 40 species and 60 rows holds about six of these, and small tables
        // often none, so both failures and complete reads occur.
        if (chance(400)) {
          text += chance(2) ? "NA" : "x\"";
        } else {
          text += kCells[pick(0, 11)];
        }
      }
      text += chance(4) ? "\r\n" : "\n";
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

TEST(TableSourceThreadsTest, ReadOnThreadsAsInTurnWarningsAndFailuresIncluded) {
  RandomSampleTables tables(5150);
  for (int i = 0; i < 400; ++i) {
    const std::string table = tables.table(tables.pick(1, 40), tables.pick(0, 60));
    TableOptions options;
    options.kind = tables.chance(2) ? TableKind::kIncidence : TableKind::kAbundance;
    // Incidence always gets to the inner draw and has groups in two tables of three; abundance
    // gets there once in three and so has groups in two of nine.
    if (tables.chance(3) || options.kind == TableKind::kIncidence) {
      if (!tables.chance(3)) options.groupColumn = "g";
    }
    // Without groups the column must go: its names are no counts and would end the read at the
    // first row.
    if (!options.groupColumn) options.dropColumns = {"g"};
    options.incidenceForm = tables.chance(2) ? CoefficientForm::kFinite : CoefficientForm::kLimit;
    // One thread, reading in turn, gives the reference, failing tables included: the outcome on
    // threads must match it in data sets, failure and messages.
    const FullOutcome expected = readFully(table, options, 1, 0);
    const std::size_t threads = static_cast<std::size_t>(tables.pick(2, 4));
    // From less than a row to many short rows in a chunk.
    const std::size_t chunk = static_cast<std::size_t>(tables.pick(8, 400));
    EXPECT_EQ(readFully(table, options, threads, chunk), expected)
        << "table " << i << " on " << threads << " threads, chunks of " << chunk << ":\n"
        << table;
  }
}

// Hundreds of chunks, on few threads and on more than the chunks under way
// can use; the empty group's warning names the first row that has one.
TEST(TableSourceThreadsTest, ManyChunksOfARegularFileGiveWhatOneThreadGives) {
  std::string table = "sample,site,a,b,c\n";
  for (int i = 0; i < 3000; ++i) {
    table += 's';
    table += std::to_string(i);
    table += i % 7 == 0 ? ",," : i % 2 ? ",north," : ",south,";
    table += std::to_string(i % 3);
    table += i % 5 == 0 ? ",1,0\n" : ",0,0\n";
  }
  TableOptions options;
  options.groupColumn = "site";
  const FullOutcome expected = readFully(table, options, 1, 0);
  // The empty group, north and south.
  ASSERT_EQ(expected.dataSets.size(), 3u);
  EXPECT_NE(expected.messages.find("input line 2: the group is empty"), std::string::npos)
      << expected.messages;
  for (const std::size_t threads : {std::size_t{2}, std::size_t{8}}) {
    EXPECT_EQ(readFully(table, options, threads, 256), expected) << threads << " threads";
  }
}

// `prefix` and the number: "s12".
std::string numbered(const char* prefix, std::size_t number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

// Each data set's title and richnessOf().
std::vector<std::string> richnessRead(const std::string& input, TableOptions options,
                                      std::size_t threads, std::size_t chunkBytes) {
  options.threads = threads;
  options.chunkBytes = chunkBytes;
  // On one thread the source is read in pieces of 1 to 61 bytes. The size follows from the table's
  // length, so it varies between tables but repeats for the same one. On several threads the
  // source stands for a regular file.
  MemorySource source(input, threads > 1 ? 4096 : 1 + input.size() % 61, threads > 1);
  TableSource table(source, options);
  std::vector<std::string> seenData;
  DataSet dataSet;
  // No failure is caught here: the tables given to this function hold valid cells, so a
  // FatalDiagnostic fails the test that called it.
  while (table.next(dataSet)) {
    seenData.push_back(std::string(dataSet.trimmedTitle()) + ": " + richnessOf(dataSet));
  }
  return seenData;
}

// A grid of counts, a row per sample or site and a column per species, and
// the group of each row: written as a table in either layout, and the n and
// m of its data sets worked out here, from the numbers.
struct CountGrid {
  std::vector<std::vector<std::uint64_t>> counts;  // by row, by species
  // Runs parallel to `counts`, one entry for each row.
  std::vector<int> groupOfRow;
  // Kept apart from `counts`, which may hold no rows: the header still needs a column for each
  // species.
  std::size_t species = 0;

  std::string groupName(int group) const { return numbered("g", static_cast<std::size_t>(group)); }

  // The data sets in order of first appearance: each group's rows, or each
  // row alone (abundance) or all rows (incidence) without groups.
  std::vector<std::vector<std::size_t>> dataSets(TableKind kind, bool grouped,
                                                 std::vector<std::string>& titles) const {
    // Holds row numbers, in step with `titles`: the title at index d belongs to sets[d].
    std::vector<std::vector<std::size_t>> sets;
    if (!grouped) {
      if (kind == TableKind::kAbundance) {
        for (std::size_t r = 0; r < counts.size(); ++r) {
          sets.push_back({r});
          titles.push_back(numbered("s", r));
        }
      } else {
        std::vector<std::size_t> all(counts.size());
        for (std::size_t r = 0; r < all.size(); ++r) all[r] = r;
        // Added even where there are no rows: a header alone still gives one data set, with K 0
        // and m 0.
        sets.push_back(all);
        // Must be the name that incidence() sets.
        titles.push_back("plot.csv");
      }
      return sets;
    }
    std::vector<int> order;
    for (std::size_t r = 0; r < counts.size(); ++r) {
      // `order` lists the groups met so far, and a group's place in it is the index of its set.
      // Rows of groups 2, 0, 2 give the order {2, 0}, the sets {0, 2} and {1}, and the titles g2
      // and g0.
      const auto at = std::find(order.begin(), order.end(), groupOfRow[r]);
      if (at == order.end()) {
        order.push_back(groupOfRow[r]);
        sets.emplace_back();
        titles.push_back(groupName(groupOfRow[r]));
      }
      // The group is in `order` by now, so this search always finds it.
      sets[static_cast<std::size_t>(std::find(order.begin(), order.end(), groupOfRow[r]) -
                                    order.begin())]
          .push_back(r);
    }
    return sets;
  }

  // Writes the texts that richnessRead() should return, straight from the numbers and without
  // parsing a table. The wording must match richnessOf() letter for letter.
  std::vector<std::string> expected(TableKind kind, bool grouped) const {
    std::vector<std::string> titles;
    const auto sets = dataSets(kind, grouped, titles);
    std::vector<std::string> expectedData;
    for (std::size_t d = 0; d < sets.size(); ++d) {
      const std::vector<std::size_t>& rows = sets[d];
      std::ostringstream text;
      text << std::setprecision(17) << titles[d] << ": ";
      if (kind == TableKind::kAbundance) {
        // A double holds whole numbers exactly up to 2^53, which about 73 of the largest counts,
        // near 1.2e14, would pass. Where long double has a mantissa of 64 bits, as on x86-64
        // Linux, the sum stays exact and is rounded once, when it is written.
        long double n = 0;
        for (const std::size_t r : rows) {
          for (const std::uint64_t c : counts[r]) n += static_cast<long double>(c);
        }
        text << "n " << static_cast<double>(n);
      } else {
        std::vector<bool> rare(species, false);
        for (std::size_t j = 0; j < species; ++j) {
          int present = 0;
          // Counted over this data set's rows only: a species may be rare in one group and common
          // in another.
          for (const std::size_t r : rows) present += counts[r][j] > 0 ? 1 : 0;
          rare[j] = present > 0 && present <= kRareClasses;
        }
        std::uint64_t m = 0;
        for (const std::size_t r : rows) {
          bool holds = false;
          // A sample counts once, however many rare species it holds.
          for (std::size_t j = 0; j < species; ++j) holds = holds || (rare[j] && counts[r][j] > 0);
          m += holds ? 1 : 0;
        }
        // K takes in every row of the data set, also one without species; m takes only those
        // marked above.
        text << "K " << rows.size() << " m " << m;
      }
      expectedData.push_back(text.str() + ", beyond abundant");
    }
    return expectedData;
  }
};

// A count as tables write it: mostly plainly, now and then with a point and
// zeros, blanks, quotes, or an empty cell for 0.
std::string cellText(std::uint64_t count, std::mt19937& random, bool plain) {
  // 15 leads to the plain digits below, and in plain tables no random number is drawn. Otherwise
  // 1, 2 and 3 turn 12 into 12.0, blanks around 12, or a quoted 12. A 0 empties the cell only for
  // a count of 0 and leaves other counts plain.
  const auto spelling = plain ? 15 : random() % 16;
  const std::string digits = std::to_string(count);
  if (count == 0 && spelling == 0) return "";
  if (spelling == 1) return digits + ".0";
  if (spelling == 2) return std::string(" ") + digits + " ";
  if (spelling == 3) return std::string("\"") + digits + "\"";
  return digits;
}

// Often a table of presences alone, 0 or 1, and wide enough for the runs of
// cells of one digit that the reader counts 32 at a time.
CountGrid randomGrid(std::mt19937& random, bool presences) {
  CountGrid grid;
  grid.species = 1 + random() % (presences ? 120 : 40);
  // May be 0, which makes the table a header without rows of counts.
  const std::size_t rows = random() % 90;
  const int groups = 1 + static_cast<int>(random() % 6);
  // Species present in few rows, in most, or in about half.
  std::vector<unsigned> presence(grid.species);
  // Chances in a hundred. Over 89 rows a chance of 10 gives about 9 presences, close to the limit
  // of 10 at which a species stops being rare, while 2 stays well below it and 50 and 95 pass it.
  for (unsigned& chance : presence) chance = std::array<unsigned, 4>{2, 10, 50, 95}[random() % 4];
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::uint64_t> row(grid.species, 0);
    for (std::size_t j = 0; j < grid.species; ++j) {
      if (random() % 100 >= presence[j]) continue;
      // Of 20 draws, 14 give counts of 1 to 9, 4 give 10 to 309, one gives 1000 to 100999 and one
      // a count of 15 digits. The classes up to 50 and the totals beyond them are both put to use.
      const auto size = random() % 20;
      row[j] = presences   ? 1
               : size < 14 ? 1 + random() % 9
               : size < 18 ? 10 + random() % 300
               : size < 19 ? 1000 + random() % 100000
                           : std::uint64_t{123456789012345} + random();
    }
    grid.counts.push_back(row);
    grid.groupOfRow.push_back(static_cast<int>(random() % static_cast<unsigned>(groups)));
  }
  return grid;
}

// A row per sample or site: an id, a year (left out), the group among the
// species columns, the species.
std::string rowsTable(const CountGrid& grid, std::size_t groupAt, std::mt19937& random,
                      bool plain) {
  std::string text = "id,year";
  for (std::size_t j = 0; j <= grid.species; ++j) {
    // The group takes place `groupAt` among species + 1 columns, and the species after it move up
    // by one, hence j - 1. With 3 species and groupAt 1 the columns are sp0, g, sp1, sp2.
    // `groupAt` may be 0 to species; at species the group comes last.
    text += j == groupAt ? std::string(",g") : numbered(",sp", j < groupAt ? j : j - 1);
  }
  text += '\n';
  for (std::size_t r = 0; r < grid.counts.size(); ++r) {
    // The year is a valid count, so a caller that does not drop the column would have it read as
    // one more species.
    text += numbered("s", r) + numbered(",", 1990 + r % 30);
    for (std::size_t j = 0; j <= grid.species; ++j) {
      text += ',';
      // Uses the same shift as the header, so a cell stands under its own species.
      text += j == groupAt ? grid.groupName(grid.groupOfRow[r])
                           : cellText(grid.counts[r][j < groupAt ? j : j - 1], random, plain);
    }
    text += '\n';
  }
  return text;
}

// A row per species, a column per sample or site; with groups, the group row
// first.
std::string speciesRowsTable(const CountGrid& grid, bool grouped, std::mt19937& random,
                             bool plain) {
  std::string text = "species";
  for (std::size_t r = 0; r < grid.counts.size(); ++r) text += numbered(",s", r);
  text += '\n';
  // The group row has to come before any species: a species row above it ends the read with TB-02.
  if (grouped) {
    text += "g";
    for (std::size_t r = 0; r < grid.counts.size(); ++r) {
      text += ',';
      text += grid.groupName(grid.groupOfRow[r]);
    }
    text += '\n';
  }
  for (std::size_t j = 0; j < grid.species; ++j) {
    text += numbered("sp", j);
    for (std::size_t r = 0; r < grid.counts.size(); ++r) {
      text += ',';
      text += cellText(grid.counts[r][j], random, plain);
    }
    text += '\n';
  }
  return text;
}

// n, the exact total of the counts (those past 50 and of many digits too),
// and m, the samples that hold a species present in at most 10 of the data
// set's, in every layout and either kind, read in turn and on threads in
// chunks of a few rows: the notes of a species' first samples and the totals
// of the parts merged in order.
TEST(TableRichnessTest, EveryLayoutCountsNAndMAsTheTableHoldsThem) {
  // The grid, the table's text and the chunk sizes are all drawn from this generator, in order, so
  // a change in one draw changes the tables after it.
  std::mt19937 random(2718);
  for (int i = 0; i < 300; ++i) {
    const bool presences = i % 3 == 1;
    const CountGrid grid = randomGrid(random, presences);
    const TableKind kind = i % 2 == 0 ? TableKind::kIncidence : TableKind::kAbundance;
    // The || binds tighter than the ?:, so groups are possible for incidence and for i % 4 < 2,
    // and then used where i is no multiple of 3. For i = 5 the table is of abundance, 5 % 4 is 1
    // and 5 % 3 is 2: grouped. For i = 3, abundance again, 3 % 4 is 3: not grouped.
    const bool grouped = i % 4 < 2 || kind == TableKind::kIncidence ? i % 3 != 0 : false;
    const bool transposed = i % 5 == 0;
    TableOptions options = transposed ? incidence(std::nullopt, true) : incidence();
    options.kind = kind;
    // Neither n nor K and m depend on the form, so expected() does not take it.
    options.incidenceForm = i % 7 < 3 ? CoefficientForm::kFinite : CoefficientForm::kLimit;
    std::string table;
    if (transposed) {
      if (grouped) options.groupColumn = "g";
      table = speciesRowsTable(grid, grouped, random, presences);
    } else {
      options.dropColumns = {"year"};
      if (grouped) {
        options.groupColumn = "g";
      } else {
        // Left in, the group names would be read as counts and refused.
        options.dropColumns.push_back("g");
      }
      // The group column last, or among the species (whose counts before it
      // wait for the row's group).
      table = rowsTable(grid, random() % 2 == 0 ? grid.species : random() % (grid.species + 1),
                        random, presences);
    }
    const std::vector<std::string> expected = grid.expected(kind, grouped);
    SCOPED_TRACE("table " + std::to_string(i) + (transposed ? ", transposed" : "") +
                 (grouped ? ", grouped" : "") + ":\n" + table);
    EXPECT_EQ(richnessRead(table, options, 1, 0), expected);
    if (transposed) continue;  // read in turn alone
    // Between 8 and 307 bytes, so a wide row can run over several chunks and a narrow table can
    // put many rows into one.
    const std::size_t chunk = 8 + random() % 300;
    EXPECT_EQ(richnessRead(table, options, 2 + random() % 3, chunk), expected)
        << "chunks of " << chunk;
  }
}

// Where a species passes 10 samples in the second part of the table only,
// the notes of the first part are of no use; where it stays at 10 over both,
// every one of its samples counts.
TEST(TableRichnessTest, ASpeciesRareInEachPartButNotInBothIsNotRare) {
  std::string table = "sample,a,b,c\n";
  for (int i = 0; i < 400; ++i) {
    // a in 7 of the first 200 rows and 7 of the last, b in 5 of the 400, c
    // in every row.
    const bool a = (i < 200 ? i : i - 200) % 33 == 0;
    const bool b = i % 80 == 7;
    table += numbered("s", static_cast<std::size_t>(i));
    table += a ? ",1" : ",0";
    table += b ? ",1,1\n" : ",0,1\n";
  }
  // a has 7 + 7 = 14 samples, more than 10, and c has 400, so only b is rare and m is 5. Were a
  // judged by one half of the table, its own 14 samples, none of which holds b, would be added and
  // m would come to 19.
  const std::vector<std::string> expected = {"plot.csv: K 400 m 5, beyond abundant"};
  // A row is 9 to 11 bytes long, so a chunk of 64 bytes holds about six. The samples of a and b
  // are spread over many chunks, and whether a species is rare shows only once their counts are
  // merged.
  for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    EXPECT_EQ(richnessRead(table, incidence(), threads, 64), expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace jkspecies
