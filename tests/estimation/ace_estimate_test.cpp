// ACE and ICE: the worked example, the edge cases (the rare classes not
// known, N_rare < 2, C = 0, m <= 1, f_1 = 0, g on its zero branch, t = 50),
// the derivatives of the delta method against exact difference quotients, and
// agreement with the independent model on random data sets of every kind.
#include "estimation/ace_estimate.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "estimation/richness_data.h"
#include "estimation/richness_model.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

using testing_support::aceModel;
using testing_support::RichnessCase;

constexpr double kZ95 = 1.959963984540054;

RichnessData abundance(std::optional<double> individuals = std::nullopt,
                       bool beyondAbundant = false) {
  RichnessData data;
  data.individuals = individuals;
  data.beyondAbundant = beyondAbundant;
  return data;
}

RichnessData incidence(std::optional<std::uint64_t> samples,
                       std::optional<std::uint64_t> rareSamples = std::nullopt) {
  RichnessData data;
  data.kind = RichnessData::Kind::kIncidence;
  data.samples = samples;
  data.rareSamples = rareSamples;
  return data;
}

void expectWithin(double actual, double expected, double tolerance, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": " << actual << " versus " << expected;
}

TEST(AceEstimateTest, TheWorkedExample) {
  // The ten species beyond f_6 are abundant: the classes 7 .. 10 are empty.
  const double f[] = {12, 7, 5, 3, 2, 1};
  const RichnessEstimate e = aceEstimate(40, f, abundance(219, true), intervalQuantile(0.95));
  ASSERT_TRUE(e.defined) << e.reason;
  EXPECT_EQ(e.reason, "");
  // Sums, products and quotients only, in the documented order.
  EXPECT_EQ(e.estimate, 48.65439139644778);
  // Exact fractions and mpmath.
  expectWithin(e.standardError, 6.2742829511160684, 1e-13, "se");
  expectWithin(e.lower, 42.421191442842822, 1e-13, "lower");
  expectWithin(e.upper, 70.934559373366955, 1e-13, "upper");
}

struct AceCase {
  const char* name;
  double S;
  std::vector<double> f;
  RichnessData data;
  bool defined;
  double estimate;
  double se;
  double lower;
  double upper;
  std::string_view reason;
};

constexpr std::string_view kNotKnown =
    "the frequencies of the classes up to 10 are not known: fewer than 10 classes are given, "
    "and S counts species beyond them";
constexpr std::string_view kFewRare =
    "fewer than 2 individuals or incidences in the rare classes (N_rare < 2)";
constexpr std::string_view kNoCoverage =
    "every rare species is a singleton: the sample coverage C = 1 - f_1 / N_rare is 0";
constexpr std::string_view kFewSamples =
    "fewer than 2 samples hold a rare species (m <= 1): m / (m - 1) has no value";
constexpr std::string_view kNoSingletons =
    "no species seen once (f_1 = 0): the standard error is 0 and the interval [S, S]";

std::vector<double> withFiftyClasses() {
  std::vector<double> f = {9, 4, 3, 2, 2, 1, 1, 0, 1, 1};
  f.resize(49, 1.0);
  f.push_back(2);
  return f;
}

// The values worked out apart in exact fractions, the derivatives
// symbolically (sympy), the interval with mpmath at 50 digits.
const AceCase kAceCases[] = {
    {"the worked example without its species beyond known",
     40,
     {12, 7, 5, 3, 2, 1},
     abundance(219),
     false,
     0,
     0,
     0,
     0,
     kNotKnown},
    {"typed counts, t < 10 and nothing beyond",
     30,
     {12, 7, 5, 3, 2, 1},
     abundance(),
     true,
     38.654391396447776,
     5.6145847124700336,
     32.70856701659628,
     57.652441303457375,
     ""},
    {"f_1 = 1",
     6,
     {1, 2, 3},
     abundance(),
     true,
     6.4615384615384615,
     0.86843265367845357,
     6.041417853160536,
     11.1431384107146,
     ""},
    {"f_2 = 0",
     9,
     {5, 0, 2, 2},
     abundance(),
     true,
     14.153061224489796,
     5.6041552725446427,
     9.9120618304335639,
     38.114298063232584,
     ""},
    // (12 / (20 / 22)) 20 / (22 21) = 4 / 7: g = 0.
    {"g on its zero branch",
     12,
     {2, 10},
     abundance(),
     true,
     13.2,
     1.4778362561528933,
     12.18257277053794,
     19.887265969383749,
     ""},
    // g's ratio 15 / (25 / 31) 50 / (31 30) is 1 exactly, and 1 + 2^-52 as
    // computed: the zero branch all the same (its positive branch would give
    // se 3.4452667898630627).
    {"on the kink of g",
     15,
     {6, 4, 3, 2},
     abundance(),
     true,
     18.6,
     2.8599300690751164,
     15.91392515608424,
     29.180592265922298,
     ""},
    // 3 / (6 / 7) (7 / 6) 12 / 7^2 = 1, 1 + 2^-52 as computed.
    {"ICE on the kink of g",
     3,
     {1, 0, 2},
     incidence(7),
     true,
     3.5,
     0.97894501037256088,
     3.0427108944899015,
     8.8533075222554686,
     ""},
    {"t = 50", 65 + 3, withFiftyClasses(), abundance(), true, 76.812902650924482,
     7.4247389798092616, 70.097610108212684, 105.02654408013408, ""},
    {"f_1 = 0, abundance with n: the variance of S",
     10,
     {0, 3, 4, 2, 1},
     abundance(31),
     true,
     10,
     0.70811523956646231,
     10,
     12.177627972762314,
     ""},
    {"f_1 = 0, abundance without n",
     10,
     {0, 3, 4, 2, 1},
     abundance(),
     true,
     10,
     0,
     10,
     10,
     kNoSingletons},
    {"f_1 = 0, incidence",
     10,
     {0, 3, 4, 2, 1},
     incidence(5, 5),
     true,
     10,
     0,
     10,
     10,
     kNoSingletons},
    {"every rare species a singleton",
     7,
     {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
     abundance(),
     false,
     0,
     0,
     0,
     0,
     kNoCoverage},
    {"one singleton alone", 1, {1}, abundance(1), false, 0, 0, 0, 0, kFewRare},
    {"no rare species",
     2,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
     abundance(31),
     false,
     0,
     0,
     0,
     0,
     kFewRare},
    {"an empty table", 0, {}, abundance(0), false, 0, 0, 0, 0, kFewRare},
    {"typed t < 10 with species beyond",
     25,
     {6, 4, 3, 2, 2, 1, 1, 1},
     abundance(),
     false,
     0,
     0,
     0,
     0,
     kNotKnown},
    {"ICE, typed counts of 10 samples: m = K",
     20,
     {6, 4, 3, 2, 2, 1, 1, 1},
     incidence(10),
     true,
     24.768707482993197,
     3.8862668911877088,
     21.177419248104518,
     39.313911416824962,
     ""},
    {"ICE, a table: m = 7 of K = 10",
     20,
     {6, 4, 3, 2, 2, 1, 1, 1},
     incidence(10, 7),
     true,
     25.232142857142857,
     4.1506917205540668,
     21.330304519255303,
     40.578234893823844,
     ""},
    {"ICE, m = 2",
     20,
     {6, 4, 3, 2, 2, 1, 1, 1},
     incidence(10, 2),
     true,
     32.183673469387755,
     8.0087953131645945,
     23.764172498140064,
     59.435466701382708,
     ""},
    {"ICE, m = 1", 20, {6, 4, 3, 2, 2, 1, 1, 1}, incidence(10, 1), false, 0, 0, 0, 0, kFewSamples},
    {"ICE, m = 0", 20, {6, 4, 3, 2, 2, 1, 1, 1}, incidence(10, 0), false, 0, 0, 0, 0, kFewSamples},
    {"ICE of one sample", 3, {3}, incidence(1), false, 0, 0, 0, 0, kNoCoverage},
    {"ICE, m = K = 1 with classes the sample cannot have",
     5,
     {2, 3},
     incidence(1),
     false,
     0,
     0,
     0,
     0,
     kFewSamples},
    {"ICE without K or m",
     20,
     {6, 4, 3, 2, 2, 1, 1, 1},
     incidence(std::nullopt),
     false,
     0,
     0,
     0,
     0,
     "the number of samples that hold a rare species (m) is not known"},
    {"t = 51", 60, std::vector<double>(51, 1.0), abundance(), false, 0, 0, 0, 0,
     "more than 50 frequency classes"},
};

TEST(AceEstimateTest, EdgeCases) {
  for (const AceCase& c : kAceCases) {
    SCOPED_TRACE(c.name);
    const RichnessEstimate e = aceEstimate(c.S, c.f, c.data, kZ95);
    EXPECT_EQ(e.defined, c.defined);
    EXPECT_EQ(e.reason, c.reason);
    expectWithin(e.estimate, c.estimate, 1e-13, "estimate");
    expectWithin(e.standardError, c.se, 1e-13, "se");
    expectWithin(e.lower, c.lower, 1e-13, "lower");
    expectWithin(e.upper, c.upper, 1e-13, "upper");
  }
}

// Both estimators give S, and the same standard error and interval, where no
// species was seen once.
TEST(AceEstimateTest, WithoutSingletonsTheSameAsChao) {
  const double f[] = {0, 3, 4, 2, 1};
  for (const RichnessData& data : {abundance(31), abundance(), incidence(5, 4)}) {
    const RichnessEstimate ace = aceEstimate(10, f, data, kZ95);
    const RichnessEstimate chao = chaoEstimate(10, f, data, kZ95);
    EXPECT_TRUE(ace.defined);
    EXPECT_EQ(ace.estimate, chao.estimate);
    EXPECT_EQ(ace.standardError, chao.standardError);
    EXPECT_EQ(ace.lower, chao.lower);
    EXPECT_EQ(ace.upper, chao.upper);
    EXPECT_EQ(ace.reason, chao.reason);
  }
}

// ace as a function of the rare frequencies, S - S_rare held where it is, in
// exact fractions: what its derivatives are checked against.
std::optional<mpq_class> exactCoverage(const mpq_class& abundant,
                                       const std::array<mpq_class, kRareClasses + 1>& f,
                                       const RichnessData& data) {
  const auto value = testing_support::coverageModelValue(abundant, f, data);
  if (!value) return std::nullopt;
  return value->estimate;
}

// d_i against (ace(f + h e_i) - ace(f - h e_i)) / 2h in exact fractions, h =
// 2^-30: a difference quotient whose own error, h^2 times a third
// derivative, is far below the double's. On both branches of g.
TEST(AceEstimateTest, TheDerivativesAreThoseOfTheEstimate) {
  std::mt19937_64 random(1992);
  const mpq_class h(1, 1UL << 30);
  int compared = 0, kinks = 0, zeroBranch = 0, incidenceSets = 0;
  for (int draw = 0; draw < 3000 && compared < 400; ++draw) {
    const RichnessCase c = testing_support::randomRichnessCase(random);
    const RareFrequencies rare = rareFrequencies(c.S, c.f, c.data);
    const CoverageTerms terms = coverageTerms(c.S, rare, c.data);
    if (!terms.undefinedReason.empty() || rare.f[1] == 0.0) continue;
    std::array<mpq_class, kRareClasses + 1> f;
    mpq_class abundant = c.S;
    for (std::size_t i = 1; i <= f.size() - 1; ++i) {
      f[i] = rare.f[i];
      abundant -= f[i];
    }
    SCOPED_TRACE(testing_support::describe(c));
    const mpq_class at = *exactCoverage(abundant, f, c.data);
    std::array<mpq_class, kRareClasses + 1> quotients;
    bool smooth = true;
    for (std::size_t i = 1; i < f.size() && smooth; ++i) {
      std::array<mpq_class, kRareClasses + 1> up = f, down = f;
      up[i] += h;
      down[i] -= h;
      const auto above = exactCoverage(abundant, up, c.data);
      const auto below = exactCoverage(abundant, down, c.data);
      // Next to N_rare = 2 or C = 0 one side is undefined; next to the kink
      // of g the one-sided quotients part.
      smooth = above && below;
      if (!smooth) break;
      const mpq_class forward = (*above - at) / h, backward = (at - *below) / h;
      smooth = abs(forward - backward) <= mpq_class(1, 1000000) * (abs(forward) + 1);
      quotients[i] = (*above - *below) / (2 * h);
    }
    if (!smooth) {
      ++kinks;
      continue;
    }
    double largest = 0.0;
    for (std::size_t i = 1; i < f.size(); ++i) {
      largest = std::max(largest, std::fabs(quotients[i].get_d()));
    }
    for (std::size_t i = 1; i < f.size(); ++i) {
      // Each d_i sums terms of both signs: within 1e-12 of the largest.
      EXPECT_LE(std::fabs(terms.derivatives[i] - quotients[i].get_d()), 1e-12 * largest)
          << "d_" << i << ": " << terms.derivatives[i] << " versus " << quotients[i].get_d();
    }
    ++compared;
    zeroBranch += terms.gamma == 0.0 ? 1 : 0;
    incidenceSets += c.data.kind == RichnessData::Kind::kIncidence ? 1 : 0;
  }
  EXPECT_EQ(compared, 400);
  EXPECT_LT(kinks, 40);
  EXPECT_GT(zeroBranch, 20);
  EXPECT_GT(incidenceSets, 100);
}

// The estimate is the double of the formula as the header writes it, left
// to right: what another implementation following it gets, bit for bit.
TEST(AceEstimateTest, TheOrderOfEvaluationIsTheDocumentedOne) {
  std::mt19937_64 random(2000);
  int compared = 0;
  for (int draw = 0; draw < 3000; ++draw) {
    const RichnessCase c = testing_support::randomRichnessCase(random);
    const RichnessEstimate e = aceEstimate(c.S, c.f, c.data, c.z);
    if (!e.defined || c.f.empty() || c.f[0] == 0.0) continue;
    // The rare classes as the model reads them: those given, and class K
    // after the finite form's K - 1.
    const testing_support::ModelClasses classes = testing_support::modelClasses(c.S, c.f, c.data);
    double species = 0.0, individuals = 0.0, pairs = 0.0;
    for (std::size_t c1 = 1; c1 <= std::size_t{kRareClasses}; ++c1) {
      const auto i = static_cast<double>(c1);
      const double f = classes.f[c1].get_d();
      species += f;
      individuals += i * f;
      pairs += i * (i - 1.0) * f;
    }
    const double C = (individuals - c.f[0]) / individuals;
    double h = 0.0;
    bool positive = false;
    if (c.data.kind == RichnessData::Kind::kAbundance) {
      h = species / C * 1.0 * pairs / (individuals * (individuals - 1.0));
      positive = species * pairs > (individuals - c.f[0]) * (individuals - 1.0);
    } else {
      const auto m =
          static_cast<double>(c.data.rareSamples ? *c.data.rareSamples : *c.data.samples);
      h = species / C * (m / (m - 1.0)) * pairs / (individuals * individuals);
      positive = species * m * pairs > (m - 1.0) * (individuals - c.f[0]) * individuals;
    }
    const double g = positive ? std::max(h - 1.0, 0.0) : 0.0;
    const double ace = (c.S - species) + species / C + c.f[0] / C * g;
    SCOPED_TRACE(testing_support::describe(c));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(e.estimate), std::bit_cast<std::uint64_t>(ace));
    ++compared;
  }
  EXPECT_GT(compared, 500);
}

TEST(AceEstimateTest, AgreesWithTheModelOnRandomDataSets) {
  std::mt19937_64 random(1992);
  int defined = 0, point = 0, zeroBranch = 0, incidenceSets = 0, fiftyClasses = 0;
  for (int draw = 0; draw < 20000; ++draw) {
    const RichnessCase c = testing_support::randomRichnessCase(random);
    SCOPED_TRACE(testing_support::describe(c));
    const RichnessEstimate e = aceEstimate(c.S, c.f, c.data, c.z);
    testing_support::expectAgrees(e, aceModel(c.S, c.f, c.data, c.z), 1e-13);
    if (testing::Test::HasFailure()) return;
    if (!e.defined) continue;
    ++defined;
    point += e.reason.empty() ? 0 : 1;
    incidenceSets += c.data.kind == RichnessData::Kind::kIncidence ? 1 : 0;
    fiftyClasses += c.f.size() == 50 ? 1 : 0;
    const CoverageTerms terms = coverageTerms(c.S, rareFrequencies(c.S, c.f, c.data), c.data);
    zeroBranch += terms.gamma == 0.0 && c.f[0] > 0.0 ? 1 : 0;
  }
  // Every branch is met many times.
  EXPECT_GT(defined, 8000);
  EXPECT_GT(20000 - defined, 2000);
  EXPECT_GT(point, 300);
  EXPECT_GT(zeroBranch, 300);
  EXPECT_GT(incidenceSets, 3000);
  EXPECT_GT(fiftyClasses, 1000);
}

}  // namespace
}  // namespace jkspecies
