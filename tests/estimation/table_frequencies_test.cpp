// The rules that turn a table into S, t and frequencies: from histograms of
// the species by class, and from tables of counts in memory, laid out by rows
// or by columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

std::vector<double> valuesOf(const Frequencies& frequencies) {
  return {frequencies.frequencies().begin(), frequencies.frequencies().end()};
}

TEST(TableFrequenciesTest, IncidenceCountsSamplesUpToFifty) {
  ClassHistogram bySamples{};
  bySamples[0] = 4;   // absent
  bySamples[1] = 10;  // in one sample
  bySamples[3] = 2;
  bySamples[classOf(60)] = 5;  // in more than fifty
  const Frequencies few = incidenceFrequencies(bySamples, 6);
  EXPECT_EQ(few.S, 17.0);
  EXPECT_EQ(few.t, 6);
  const std::vector<double> expected = {10, 0, 2, 0, 0, 0};
  EXPECT_EQ(valuesOf(few), expected);
  EXPECT_EQ(incidenceFrequencies(bySamples, 60).t, 50);
  EXPECT_EQ(classOf(50), 50u);
  EXPECT_EQ(classOf(51), kBeyondClasses);
}

// K samples have K - 1 orders in the finite form: the species in every
// sample count in S only, as those in more than fifty do.
TEST(TableFrequenciesTest, FiniteIncidenceStopsBelowTheNumberOfSamples) {
  ClassHistogram bySamples{};
  bySamples[0] = 4;
  bySamples[1] = 10;
  bySamples[3] = 2;
  bySamples[6] = 3;  // in all six samples
  const Frequencies six = incidenceFrequencies(bySamples, 6, CoefficientForm::kFinite);
  EXPECT_EQ(six.S, 15.0);
  EXPECT_EQ(six.t, 5);
  EXPECT_EQ(valuesOf(six), (std::vector<double>{10, 0, 2, 0, 0}));
  // The limit form as before: every class up to the number of samples.
  const Frequencies limit = incidenceFrequencies(bySamples, 6, CoefficientForm::kLimit);
  EXPECT_EQ(limit.t, 6);
  EXPECT_EQ(valuesOf(limit), valuesOf(incidenceFrequencies(bySamples, 6)));
  EXPECT_EQ(limit.S, six.S);
  bySamples[classOf(60)] = 5;
  EXPECT_EQ(incidenceFrequencies(bySamples, 60, CoefficientForm::kFinite).t, 50);
  EXPECT_EQ(incidenceFrequencies(bySamples, 51, CoefficientForm::kFinite).t, 50);
  EXPECT_EQ(incidenceFrequencies(bySamples, 50, CoefficientForm::kFinite).t, 49);
  for (const std::uint64_t samples : {0u, 1u}) {
    const Frequencies none = incidenceFrequencies(bySamples, samples, CoefficientForm::kFinite);
    EXPECT_EQ(none.t, 0);
    EXPECT_EQ(none.S, 20.0);
  }
  EXPECT_EQ(finiteSampleOrders(0), 0);
  EXPECT_EQ(finiteSampleOrders(2), 1);
  EXPECT_EQ(finiteSampleOrders(51), 50);
  EXPECT_EQ(finiteSampleOrders(std::numeric_limits<std::uint64_t>::max()), 50);
}

TEST(TableFrequenciesTest, AbundanceGoesToTheHighestCount) {
  ClassHistogram byIndividuals{};
  byIndividuals[1] = 3;
  byIndividuals[4] = 1;
  const Frequencies counts = abundanceFrequencies(byIndividuals);
  EXPECT_EQ(counts.S, 4.0);
  EXPECT_EQ(counts.t, 4);
  EXPECT_EQ(counts.f[3], 1.0);
  byIndividuals[kBeyondClasses] = 2;
  EXPECT_EQ(abundanceFrequencies(byIndividuals).t, 50);
  EXPECT_EQ(abundanceFrequencies(byIndividuals).S, 6.0);
  EXPECT_EQ(abundanceFrequencies(ClassHistogram{}).t, 0);
}

// Four samples by five species, as R holds it (column-major) and as numpy
// holds it (row-major): the same table.
constexpr double kByColumns[] = {1, 0, 0, 0,   // species a: sample 1 only
                                 2, 1, 0, 3,   // b: samples 1, 2, 4
                                 0, 0, 0, 0,   // c: absent
                                 1, 1, 1, 1,   // d: every sample
                                 0, 0, 5, 0};  // e: sample 3 only
constexpr double kByRows[] = {1, 2, 0, 1, 0,   //
                              0, 1, 0, 1, 0,   //
                              0, 0, 0, 1, 5,   //
                              0, 3, 0, 1, 0};

CountTable columnMajor() { return {kByColumns, 4, 5, 1, 4}; }
CountTable rowMajor() { return {kByRows, 4, 5, 5, 1}; }

TEST(CountTableTest, BothLayoutsGiveTheSameIncidence) {
  const std::vector<std::size_t> all = {0, 1, 2, 3};
  for (const CountTable& table : {columnMajor(), rowMajor()}) {
    const Frequencies incidence = incidenceFrequencies(table, all);
    EXPECT_EQ(incidence.S, 4.0);  // c is absent
    EXPECT_EQ(incidence.t, 4);    // four samples
    EXPECT_EQ(valuesOf(incidence), (std::vector<double>{2, 0, 1, 1}));
  }
}

TEST(CountTableTest, FiniteIncidenceOfATable) {
  const std::vector<std::size_t> all = {0, 1, 2, 3};
  for (const CountTable& table : {columnMajor(), rowMajor()}) {
    const Frequencies incidence = incidenceFrequencies(table, all, CoefficientForm::kFinite);
    EXPECT_EQ(incidence.S, 4.0);
    EXPECT_EQ(incidence.t, 3);  // d, in all four samples, counts in S only
    EXPECT_EQ(valuesOf(incidence), (std::vector<double>{2, 0, 1}));
  }
}

TEST(CountTableTest, AGroupIsItsSamplesAlone) {
  const std::vector<std::size_t> firstTwo = {0, 1};
  const Frequencies incidence = incidenceFrequencies(columnMajor(), firstTwo);
  EXPECT_EQ(incidence.S, 3.0);  // a, b, d
  EXPECT_EQ(incidence.t, 2);
  EXPECT_EQ(valuesOf(incidence), (std::vector<double>{1, 2}));
}

TEST(CountTableTest, AbundanceOfASiteAndOfSitesPooled) {
  const std::vector<std::size_t> third = {2};
  const Frequencies site = abundanceFrequencies(rowMajor(), third);
  EXPECT_EQ(site.S, 2.0);  // d with 1, e with 5
  EXPECT_EQ(site.t, 5);
  EXPECT_EQ(valuesOf(site), (std::vector<double>{1, 0, 0, 0, 1}));
  const std::vector<std::size_t> all = {0, 1, 2, 3};
  const Frequencies pooled = abundanceFrequencies(columnMajor(), all);
  // a 1, b 6, d 4, e 5.
  EXPECT_EQ(pooled.S, 4.0);
  EXPECT_EQ(valuesOf(pooled), (std::vector<double>{1, 0, 0, 1, 1, 1}));
}

TEST(CountTableTest, CountsBeyondFiftyAddUpWithoutLimit) {
  const double huge[] = {1e300, 1e300, 7};
  const std::vector<std::size_t> both = {0, 1};
  const Frequencies pooled = abundanceFrequencies(CountTable{huge, 2, 1, 1, 1}, both);
  EXPECT_EQ(pooled.S, 1.0);
  EXPECT_EQ(pooled.t, 50);
  EXPECT_EQ(valuesOf(pooled), std::vector<double>(50, 0.0));
}

TEST(CountTableTest, TheFirstCellThatIsNoCountIsNamed) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), -1.0, 2.5, inf, -0.5}) {
    double cells[] = {1, 0, 3, 0, bad, 2};  // row-major, 2 x 3: the bad one at (1, 1)
    const auto position = firstInvalidCount(CountTable{cells, 2, 3, 3, 1});
    ASSERT_TRUE(position.has_value()) << bad;
    EXPECT_EQ(position->row, 1u) << bad;
    EXPECT_EQ(position->column, 1u) << bad;
  }
  EXPECT_FALSE(firstInvalidCount(columnMajor()).has_value());
  const double negativeZero[] = {-0.0};
  EXPECT_FALSE(firstInvalidCount(CountTable{negativeZero, 1, 1, 1, 1}).has_value());
}

}  // namespace
}  // namespace jkspecies
