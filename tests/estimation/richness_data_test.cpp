// The rare classes as Chao's and the coverage estimators read them, the
// weight A of the unseen term, and the values they cannot take.
#include "estimation/richness_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace jkspecies {
namespace {

// One call of rareFrequencies and what it must return. A 0 in a class up to known says that the
// class is empty; a 0 past known only fills the slot and says nothing about the data.
struct ClassesCase {
  const char* name;
  double S;
  std::vector<double> f;
  bool beyondAbundant;
  int known;
  std::vector<double> rare;                                      // f_1 .. f_10 as read
  std::optional<std::uint64_t> incidenceSamples = std::nullopt;  // else abundance
};

// The rows turn on whether S exceeds the sum of f. {1, 2, 3} sums to 6, so S = 7 leaves one
// species of unknown class and known stops at 3, unless the caller declares it abundant. With K
// samples no species can be in a class above K: for K = 4 the 9 - 6 = 3 left over must be in class
// 4, but for K = 5 they could be in class 4 or 5.
const ClassesCase kClassesCases[] = {
    {"nothing beyond t: the classes above it empty",
     6,
     {1, 2, 3},
     false,
     10,
     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"species beyond t < 10: not known", 7, {1, 2, 3}, false, 3, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"species beyond t known abundant", 7, {1, 2, 3}, true, 10, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"S below the sum: nothing beyond", 5, {1, 2, 3}, false, 10, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"t = 10 with species beyond",
     100,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     false,
     10,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"t = 12: classes above 10 are not rare",
     100,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
     false,
     10,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"t = 0, S = 0", 0, {}, false, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"t = 0, S > 0", 4, {}, false, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // The finite form's K - 1 classes: the rest of S is of class K.
    {"K = 4 samples, t = 3", 9, {1, 2, 3}, false, 10, {1, 2, 3, 3, 0, 0, 0, 0, 0, 0}, 4},
    {"K = 2 samples, t = 1", 5, {4}, false, 10, {4, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
    // A table's data set says its species beyond t are abundant: those of
    // t = 50 classes are, but K - 1 classes leave class K, rare for K <= 10.
    {"K = 4 samples, t = 3, beyond abundant: class 4 all the same",
     9,
     {1, 2, 3},
     true,
     10,
     {1, 2, 3, 3, 0, 0, 0, 0, 0, 0},
     4},
    {"K = 5 samples, t = 3, beyond abundant: classes 4 and 5 empty",
     9,
     {1, 2, 3},
     true,
     10,
     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0},
     5},
    {"K = 5 samples, t = 3: class 4 not known",
     9,
     {1, 2, 3},
     false,
     3,
     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0},
     5},
    {"K = 4, t = 3, as abundance: not known",
     9,
     {1, 2, 3},
     false,
     3,
     {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}},
    {"K = 11, t = 10: class 11 not rare",
     60,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     false,
     10,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     11},
};

TEST(RareFrequenciesTest, TheClassesKnown) {
  for (const ClassesCase& c : kClassesCases) {
    SCOPED_TRACE(c.name);
    RichnessData data;
    data.beyondAbundant = c.beyondAbundant;
    // A sample count also switches the kind, so the rows without one test the abundance reading.
    if (c.incidenceSamples) {
      data.kind = RichnessData::Kind::kIncidence;
      data.samples = c.incidenceSamples;
    }
    const RareFrequencies rare = rareFrequencies(c.S, c.f, data);
    EXPECT_EQ(rare.known, c.known);
    EXPECT_EQ(rare.f[0], 0.0);
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(rare.f[i], c.rare[i - 1]) << "f_" << i;
  }
}

struct WeightCase {
  const char* name;
  RichnessData data;
  double A;
};

// Takes both counts whatever the kind, so that a row can supply the one the weight has to ignore.
RichnessData data(RichnessData::Kind kind, std::optional<double> individuals,
                  std::optional<std::uint64_t> samples) {
  RichnessData d;
  d.kind = kind;
  d.individuals = individuals;
  d.samples = samples;
  return d;
}

constexpr auto kAbundance = RichnessData::Kind::kAbundance;
constexpr auto kIncidence = RichnessData::Kind::kIncidence;

// A is (n - 1) / n for abundance and (K - 1) / K for incidence. Incidence with n = 219 and K = 10
// gives 9 / 10, not 218 / 219, and abundance with only K = 12 gives 1, the value for a count that
// is not known. A count of 1 gives 0.
const WeightCase kWeightCases[] = {
    {"abundance, n = 219", data(kAbundance, 219, std::nullopt), 218.0 / 219.0},
    {"abundance, n not known", data(kAbundance, std::nullopt, 12), 1.0},
    {"abundance, one individual", data(kAbundance, 1, std::nullopt), 0.0},
    {"incidence, K = 10", data(kIncidence, 219, 10), 0.9},
    {"incidence, K = 1", data(kIncidence, std::nullopt, 1), 0.0},
    {"incidence, K not known", data(kIncidence, 219, std::nullopt), 1.0},
};

TEST(UnseenWeightTest, FromTheIndividualsOrTheSamples) {
  for (const WeightCase& c : kWeightCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unseenWeight(c.data), c.A);
  }
}

// Each rejected call spoils one argument of an otherwise accepted input, so its message can be
// traced to that argument. The limits are also tried from the inside: z = 0 and exactly 50 classes
// pass.
TEST(InputFaultTest, ValuesTheEstimatorsCannotTake) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const std::vector<double> good = {3, 2, 1};
  const std::vector<double> infinite = {3, kInfinity};
  const std::vector<double> tooMany(51, 1.0);
  const RichnessData plain;
  RichnessData infiniteIndividuals;
  infiniteIndividuals.individuals = kInfinity;
  EXPECT_EQ(inputFault(6, good, plain, 1.96), "");
  EXPECT_EQ(inputFault(6, good, plain, 0.0), "");
  EXPECT_EQ(inputFault(60, std::vector<double>(50, 1.0), plain, 1.96), "");
  EXPECT_EQ(inputFault(60, tooMany, plain, 1.96), "more than 50 frequency classes");
  const std::string_view notFinite =
      "S, a frequency or the number of individuals is not a finite number";
  EXPECT_EQ(inputFault(kInfinity, good, plain, 1.96), notFinite);
  EXPECT_EQ(inputFault(6, infinite, plain, 1.96), notFinite);
  EXPECT_EQ(inputFault(6, good, infiniteIndividuals, 1.96), notFinite);
  const std::string_view badQuantile =
      "the quantile z of the interval is not a finite number of at least 0";
  EXPECT_EQ(inputFault(6, good, plain, -0.5), badQuantile);
  EXPECT_EQ(inputFault(6, good, plain, kInfinity), badQuantile);
}

// Typed counts: abundance unless their samples are given, n where every
// species seen is in a class typed.
TEST(CountsRichnessDataTest, TakesTheCountsAsTheyTellOfTheirData) {
  const std::vector<double> f = {12, 7, 5, 3, 2, 1};
  // The frequencies add up to 30, so S = 30 leaves no species outside the classes and n is the sum
  // of i * f_i, 69.
  const RichnessData all = countsRichnessData(30, f, std::nullopt);
  EXPECT_EQ(all.kind, RichnessData::Kind::kAbundance);
  EXPECT_EQ(all.individuals, 12.0 + 14 + 15 + 12 + 10 + 6);
  EXPECT_FALSE(all.beyondAbundant);
  // Ten of the 40 species are in none of the classes, and their individuals cannot be counted, so
  // n stays unset; 69 would be too low.
  EXPECT_FALSE(countsRichnessData(40, f, std::nullopt).individuals.has_value());
  EXPECT_EQ(countsRichnessData(29, f, std::nullopt).individuals, 69.0);  // S below the sum
  // No species at all gives a known n of 0, which is not the same as an unset n.
  EXPECT_EQ(countsRichnessData(0, {}, std::nullopt).individuals, 0.0);
  // The sample count alone makes the data incidence. It is not copied to rareSamples, which stays
  // unset.
  const RichnessData sampled = countsRichnessData(40, f, 12);
  EXPECT_EQ(sampled.kind, RichnessData::Kind::kIncidence);
  EXPECT_EQ(sampled.samples, 12u);
  EXPECT_FALSE(sampled.rareSamples.has_value());
  EXPECT_FALSE(sampled.individuals.has_value());
}

}  // namespace
}  // namespace jkspecies
