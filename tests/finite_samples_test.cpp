// The finite form on the real binary: for incidence tables of K = 2 .. 60
// samples N_1 and N_2 against their closed forms in exact fractions; every
// order's values as the library gives them; a table and the counts of its
// frequencies with --samples=K giving the same rows; and counts with a class
// above K, reported as DS-04 in each format.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "support/program_output.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

using Row = std::vector<std::string>;

// The cells of a CSV line with no quoted cell.
Row cellsOf(const std::string& line) {
  Row cells(1);
  for (const char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// The rows after the header.
std::vector<Row> rowsOf(const std::string& csv) {
  std::vector<Row> rows;
  std::size_t start = csv.find('\n') + 1;
  while (start < csv.size()) {
    const std::size_t end = csv.find('\n', start);
    rows.push_back(cellsOf(csv.substr(start, end - start)));
    start = end + 1;
  }
  return rows;
}

// A table of K samples by species: by[i] species present in exactly i samples
// (i = 0 .. K), each in a run of samples that starts where the one before
// ended, so that every sample holds some.
struct IncidenceTable {
  std::uint64_t K;
  std::vector<long> by;  // species by the number of samples they are in

  long S() const {
    long S = 0;
    for (std::size_t i = 1; i < by.size(); ++i) S += by[i];
    return S;
  }
  long f(std::size_t i) const { return i < by.size() ? by[i] : 0; }

  std::string csv() const {
    std::vector<std::vector<int>> cells(K);
    std::size_t start = 0;
    for (std::size_t i = 0; i < by.size(); ++i) {
      for (long s = 0; s < by[i]; ++s) {
        for (std::size_t row = 0; row < K; ++row) cells[row].push_back(0);
        for (std::size_t j = 0; j < i; ++j) cells[(start + j) % K].back() = 1;
        start += i;
      }
    }
    std::string text = "sample";
    for (std::size_t c = 0; c < cells[0].size(); ++c) {
      text += ",sp";
      text += std::to_string(c + 1);
    }
    text += "\n";
    for (std::size_t row = 0; row < K; ++row) {
      text += 's';
      text += std::to_string(row + 1);
      for (const int cell : cells[row]) text += cell ? ",1" : ",0";
      text += "\n";
    }
    return text;
  }

  // The dialogue's answers for the same data set: S, t and f_1 .. f_t.
  std::string answers(int t, const std::string& title = "standard input") const {
    std::string text = title + "\n" + std::to_string(S()) + " " + std::to_string(t) + "\n";
    for (int i = 1; i <= t; ++i) text += std::to_string(f(static_cast<std::size_t>(i))) + " ";
    return text + "\n";
  }
};

// Absent species, 1 .. 3 in each class, more seen once and twice, and 2 in
// every sample, varied with K.
IncidenceTable tableOf(std::uint64_t K) {
  IncidenceTable table{K, std::vector<long>(K + 1, 0)};
  table.by[0] = 2;
  for (std::size_t i = 1; i <= K; ++i) table.by[i] = 1 + static_cast<long>((i * 7 + K) % 3);
  table.by[1] += 5 + static_cast<long>(K % 4);
  if (K >= 2) table.by[2] += 2 + static_cast<long>(K % 3);
  table.by[K] = 2;
  return table;
}

// A fraction of integers, exact: both stay far inside 64 bits here.
struct Fraction {
  std::int64_t numerator;
  std::int64_t denominator;

  Fraction operator+(const Fraction& other) const {
    return {numerator * other.denominator + other.numerator * denominator,
            denominator * other.denominator};
  }
  // Rounded once, as a quotient of two doubles that hold them exactly.
  double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

void expectWithin(double got, double exact) {
  EXPECT_LE(std::fabs(got - exact), 1e-13 * std::fabs(exact)) << got << " against " << exact;
}

class ClosedFormTest : public testing::TestWithParam<std::uint64_t> {};

// N_1 = S + f_1 (K - 1) / K and N_2 = S + f_1 (2K - 3) / K - f_2 (K - 2)^2 /
// (K (K - 1)), as the program prints them for a table of K samples.
TEST_P(ClosedFormTest, FirstAndSecondOrderAreJack1AndJack2) {
  const std::uint64_t K = GetParam();
  const IncidenceTable table = tableOf(K);
  const ProgramRun run =
      runProgram(JKSPECIES_BINARY, table.csv(), {"--input=incidence", "--format=csv", "--orders"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Row> rows = rowsOf(run.output);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(finiteSampleOrders(K)));
  const auto k = static_cast<std::int64_t>(K);
  const std::int64_t S = table.S();
  const std::int64_t f1 = table.f(1);
  const std::int64_t f2 = table.f(2);
  const Fraction n1 = Fraction{S, 1} + Fraction{f1 * (k - 1), k};
  EXPECT_EQ(rows[0][2], "1");
  expectWithin(number(rows[0][3]), n1.value());
  if (K < 3) return;  // one order
  const Fraction n2 = Fraction{S, 1} + Fraction{f1 * (2 * k - 3), k} +
                      Fraction{-f2 * (k - 2) * (k - 2), k * (k - 1)};
  EXPECT_EQ(rows[1][2], "2");
  expectWithin(number(rows[1][3]), n2.value());
}

std::vector<std::uint64_t> twoToSixty() {
  std::vector<std::uint64_t> K;
  for (std::uint64_t samples = 2; samples <= 60; ++samples) K.push_back(samples);
  return K;
}

INSTANTIATE_TEST_SUITE_P(Samples, ClosedFormTest, testing::ValuesIn(twoToSixty()));

// Every order's N_k, its standard error, T_k and P_k, and the final values,
// are the library's for the same S, frequencies and K: the core's own tests
// hold those to the formulas with the correctly rounded coefficients. P and
// what follows it pass through the exponential: within 1e-14.
TEST(LibraryValuesTest, TheProgramPrintsTheCoresValues) {
  for (const std::uint64_t K : {5u, 12u, 30u}) {
    SCOPED_TRACE(K);
    const IncidenceTable table = tableOf(K);
    const ProgramRun orders = runProgram(JKSPECIES_BINARY, table.csv(),
                                         {"--input=incidence", "--format=csv", "--orders"});
    const ProgramRun summary =
        runProgram(JKSPECIES_BINARY, table.csv(), {"--input=incidence", "--format=csv"});
    ASSERT_EQ(orders.status, 0);
    std::vector<double> f;
    for (int i = 1; i <= finiteSampleOrders(K); ++i) {
      f.push_back(static_cast<double>(table.f(static_cast<std::size_t>(i))));
    }
    Settings settings;
    settings.samples = K;
    const Estimate estimate = jkspecies::estimate(static_cast<double>(table.S()), f, settings);
    ASSERT_EQ(estimate.status, "ok");
    const std::vector<Row> rows = rowsOf(orders.output);
    ASSERT_EQ(rows.size(), estimate.orders().size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const OrderRow& want = estimate.orders()[k];
      EXPECT_EQ(number(rows[k][3]), want.estimate);
      EXPECT_EQ(number(rows[k][4]), want.standardError);
      EXPECT_EQ(number(rows[k][5]), want.statistic);
      EXPECT_NEAR(number(rows[k][6]), std::min(want.p, 1.0), 1e-14 * want.p);
    }
    const Row row = rowsOf(summary.output).at(0);
    EXPECT_EQ(row[5], std::to_string(K));
    EXPECT_EQ(row[6], "finite");
    EXPECT_EQ(number(row[9]), estimate.selectedOrder);
    EXPECT_NEAR(number(row[11]), estimate.estimate, 1e-14 * estimate.estimate);
    EXPECT_NEAR(number(row[12]), estimate.standardError, 1e-14 * estimate.standardError);
  }
}

class SameRowsTest : public testing::TestWithParam<std::uint64_t> {};

// The table of K samples, and its S, t and frequencies typed with
// --samples=K: the same bytes in every format, the samples column included.
TEST_P(SameRowsTest, ATableAndItsCountsWithItsSamples) {
  const std::uint64_t K = GetParam();
  const IncidenceTable table = tableOf(K);
  const std::string samples = "--samples=" + std::to_string(K);
  const std::string answers = table.answers(finiteSampleOrders(K));
  for (const std::vector<std::string>& format : {std::vector<std::string>{"--format=csv"},
                                                 {"--format=csv", "--orders"},
                                                 {"--format=json"},
                                                 {"--format=text", "--level=0.9"}}) {
    SCOPED_TRACE(format.back());
    std::vector<std::string> tableOptions = format;
    tableOptions.push_back("--input=incidence");
    std::vector<std::string> countsOptions = format;
    countsOptions.push_back(samples);
    const ProgramRun fromTable = runProgram(JKSPECIES_BINARY, table.csv(), tableOptions);
    const ProgramRun fromCounts = runProgram(JKSPECIES_BINARY, answers, countsOptions);
    EXPECT_EQ(fromTable.status, fromCounts.status);
    ASSERT_FALSE(fromTable.output.empty());
    if (format.front() == "--format=text") {
      EXPECT_EQ(fromTable.output, withoutPrompts(fromCounts.output));
    } else {
      EXPECT_EQ(fromTable.output, fromCounts.output);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SameRowsTest, testing::ValuesIn(twoToSixty()));

// Typed with f_K too, the species of every sample count in S only: the
// estimates are those without it, while t, n and the frequencies stay as
// typed.
TEST(SameRowsTest, TheSpeciesOfEverySampleTypedCountInSOnly) {
  const IncidenceTable table = tableOf(10);
  const ProgramRun fromTable =
      runProgram(JKSPECIES_BINARY, table.csv(), {"--input=incidence", "--format=csv"});
  const ProgramRun fromCounts =
      runProgram(JKSPECIES_BINARY, table.answers(10) + table.answers(12, "MORE"),
                 {"--samples=10", "--format=csv"});
  ASSERT_EQ(fromTable.status, 0);
  ASSERT_EQ(fromCounts.status, 0) << fromCounts.errors;
  const Row want = rowsOf(fromTable.output).at(0);
  const std::vector<Row> rows = rowsOf(fromCounts.output);
  ASSERT_EQ(rows.size(), 2u);
  for (const Row& got : rows) {
    EXPECT_EQ(want[3], "9");  // the table's t: the orders of 10 samples
    EXPECT_EQ(got[3], got[1] == "MORE" ? "12" : "10");
    EXPECT_EQ(Row(got.begin() + 5, got.end()), Row(want.begin() + 5, want.end()));
  }
}

struct FewSamplesCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string output;
  std::string errors;
};

void PrintTo(const FewSamplesCase& c, std::ostream* out) { *out << c.name; }

class FewSamplesTest : public testing::TestWithParam<FewSamplesCase> {};

const std::string kPrompts =
    " \r\nTITLE:\r\nINPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:\r\nINPUT FREQUENCIES:\r\n";
const std::string kHint =
    "jkspecies: hint: data set 2 \"SEVEN\", input line 6: f_7 = 2 counts species seen in 7 "
    "samples, more than the 6 of --samples: give --samples the number of samples behind the "
    "counts, at least 7\n";
const std::string kFailure =
    "f_7 = 2 is not zero with 6 samples: no species is seen in more samples than there are";

// A class above K has species: the data set's failure, DS-04, after the data
// sets before it, with a hint that names the class. The report ends there;
// the rows go on.
TEST_P(FewSamplesTest, AClassAboveTheSamplesIsTheDataSetsFailure) {
  const FewSamplesCase& c = GetParam();
  const std::string input =
      "SIX\n31 6\n20 5 3 2 1 0\nSEVEN\n31 7\n20 5 0 0 0 0 2\nFIVE\n30 5\n10 6 4 3 2\n";
  const ProgramRun run = runProgram(JKSPECIES_BINARY, input, c.arguments);
  EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
  // The report ends at the diagnostic.
  if (c.arguments.size() == 1) {
    EXPECT_TRUE(run.output.ends_with(c.output)) << run.output;
  }
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FewSamplesTest,
    testing::Values(FewSamplesCase{"TheReportEndsWithTheDiagnostic",
                                   {"--samples=6"},
                                   "\r\n" + kPrompts + "*ERR* DS-04 " + kFailure +
                                       " (data set 2 \"SEVEN\")\r\n",
                                   kHint},
                    FewSamplesCase{
                        "TheRowHoldsTheFailureAndTheRunGoesOn",
                        {"--samples=6", "--format=csv"},
                        "\n2,SEVEN,31,7,7,6,finite,20,5,,,,,,,,,,,,,,,0.95,0.05000000074505805,"
                        "DS-04," +
                            kFailure +
                            ",\"Chao2 has no value (the data are refused, as the status says); "
                            "ICE has no value (the data are refused, as the status says)\"\n3,"
                            "FIVE,30,5,5,6,finite,10,6,",
                        kHint}));

}  // namespace
}  // namespace jkspecies
