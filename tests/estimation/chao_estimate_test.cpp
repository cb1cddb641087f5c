// Chao's estimate: the worked example, the edge cases (no singletons, one,
// no doubletons, classes not known, values the formulas cannot take), the
// order of evaluation, and agreement with the independent model on random
// data sets of every kind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "estimation/richness_model.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

using testing_support::chaoModel;
using testing_support::RichnessCase;

// The 0.975 quantile of the standard normal distribution, for a two-sided 95% interval. The cases
// pass it as a literal, so they do not depend on intervalQuantile, which TheWorkedExample calls.
constexpr double kZ95 = 1.959963984540054;
// Stands in for a frequency, n or z in the cases that must be refused with a reason instead of
// passing NaN through to the results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Without individuals the data set has no n, and the factor A = (n - 1) / n of the estimate
// becomes 1.
RichnessData abundance(std::optional<double> individuals = std::nullopt) {
  RichnessData data;
  data.individuals = individuals;
  return data;
}

// The number of samples K has no default: a case without it must say std::nullopt, and A is then 1
// instead of (K - 1) / K.
RichnessData incidence(std::optional<std::uint64_t> samples,
                       std::optional<std::uint64_t> rareSamples = std::nullopt) {
  RichnessData data;
  data.kind = RichnessData::Kind::kIncidence;
  data.samples = samples;
  data.rareSamples = rareSamples;
  return data;
}

// Takes a copy, sets the flag and returns it, so that a table entry can wrap abundance() in place.
// The flag settles that f_2 is 0 when only f_1 is given: S = 10 and f = {4} then give 10 + 4 * 3 /
// (2 * 1) = 16, where the same case without it is refused.
RichnessData beyondAbundant(RichnessData data) {
  data.beyondAbundant = true;
  return data;
}

// The tolerance is relative, so an expected 0 accepts only 0. A NaN fails too, since no comparison
// with it holds.
void expectWithin(double actual, double expected, double tolerance, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": " << actual << " versus " << expected;
}

TEST(ChaoEstimateTest, TheWorkedExample) {
  // The classes add up to 30 of the 40 species and 69 of the 219 individuals. The other ten
  // species need no flag here, because the estimate reads only f_1 and f_2, and both are given.
  const double f[] = {12, 7, 5, 3, 2, 1};
  const RichnessEstimate e = chaoEstimate(40, f, abundance(219), intervalQuantile(0.95));
  ASSERT_TRUE(e.defined) << e.reason;
  EXPECT_EQ(e.reason, "");
  // 40 + (218 / 219) 12 11 / 16, no exponential on the way.
  EXPECT_EQ(e.estimate, 48.21232876712329);
  expectWithin(e.standardError, 6.3371737912240516, 1e-13, "se");
  // The interval is built on the logarithm of the unseen part, so it stays above S and is
  // lopsided. Here T = 8.2123 and C = exp(z sqrt(log(1 + se^2 / T^2))) = 3.818: the ends are 40 +
  // T / C = 42.15 and 40 + T C = 71.35.
  expectWithin(e.lower, 42.15116236621256, 1e-13, "lower");
  expectWithin(e.upper, 71.35158221369544, 1e-13, "upper");
}

// One data set with its expected result. Where defined is false the four values must be exactly 0.
// A reason may also come with a defined result, when the interval shrinks to [S, S].
struct ChaoCase {
  const char* name;
  double S;
  std::vector<double> f;
  RichnessData data;
  double z;
  bool defined;
  double estimate;
  double se;
  double lower;
  double upper;
  std::string_view reason;
};

constexpr std::string_view kNoSingletons =
    "no species seen once (f_1 = 0): the standard error is 0 and the interval [S, S]";
// Two ways lead here: f_1 = 1, or a single sample, where A = (1 - 1) / 1 = 0.
constexpr std::string_view kNoneUnseen =
    "the estimate leaves no species unseen (f_1 (f_1 - 1) A = 0): the standard error is 0 and "
    "the interval [S, S]";
// With S = 10 and f = {4}, six species lie beyond the given class and any of them may have been
// seen twice. With S = 3 and f = {3} none is left over, so f_2 is known to be 0.
constexpr std::string_view kNotKnown =
    "f_1 or f_2 is not known: fewer than 2 classes are given, and S counts species beyond them";
// Met from both sides: f_2 = -1 makes the divisor 2 (f_2 + 1) zero, and f_1 = 1e308 overflows in
// f_1 (f_1 - 1).
constexpr std::string_view kNotFinite =
    "a value is not finite (a division by zero, or beyond the range of double precision)";

// Exactly 50 classes, the most that are accepted: 3 given, ones up to class 47, then 3 more. The
// case with 51 is refused.
std::vector<double> fiftyClasses() {
  std::vector<double> f = {9, 4, 3};
  f.resize(47, 1.0);
  f.insert(f.end(), {0, 1, 2});
  return f;
}

// The index starts at 0 and the classes at 1, hence i + 1: {4, 3, 3} gives 4 + 6 + 9 = 19. The sum
// is n only if no species lies beyond the given classes.
double individualsOf(const std::vector<double>& f) {
  double n = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) n += static_cast<double>(i + 1) * f[i];
  return n;
}

// The values worked out apart in exact fractions, with the exponentials and
// logarithms at 50 digits (mpmath).
const ChaoCase kChaoCases[] = {
    {"f_1 = 0, abundance with n: the variance of S",
     10,
     {0, 3, 4, 2, 1},
     abundance(31),
     kZ95,
     true,
     10,
     0.70811523956646231,
     10,
     12.177627972762314,
     ""},
    // Two species of more than 50 individuals count in S and n only.
    {"f_1 = 0, an abundance table with species beyond 50", 4,
     [] {
       // One species seen twice and one seen 50 times make 52 of the 182 individuals; the two
       // species beyond class 50 hold the other 130.
       std::vector<double> f(50, 0.0);
       f[1] = 1;
       f[49] = 1;
       return f;
     }(),
     abundance(182), kZ95, true, 4, 0.34149246380241014, 4, 4.8328258953910686, ""},
    {"f_1 = 0, abundance without n",
     12,
     {0, 3, 4, 2, 1},
     abundance(),
     kZ95,
     true,
     12,
     0,
     12,
     12,
     kNoSingletons},
    {"f_1 = 0, incidence",
     10,
     {0, 3, 4, 2, 1},
     incidence(5),
     kZ95,
     true,
     10,
     0,
     10,
     10,
     kNoSingletons},
    {"f_1 = 1, abundance with n: the variance of S",
     6,
     {1, 2, 3},
     abundance(14),
     kZ95,
     true,
     6,
     0.69059202708452036,
     6,
     8.4651691111811428,
     ""},
    {"f_1 = 1, incidence", 6, {1, 2, 3}, incidence(3), kZ95, true, 6, 0, 6, 6, kNoneUnseen},
    {"one sample: A = 0", 3, {3}, incidence(1), kZ95, true, 3, 0, 3, 3, kNoneUnseen},
    {"an empty table", 0, {}, abundance(0), kZ95, true, 0, 0, 0, 0, kNoSingletons},
    {"f_2 = 0",
     9,
     {5, 0, 2, 2},
     abundance(19),
     kZ95,
     true,
     18.473684210526316,
     10.017298058249621,
     10.734250436203515,
     60.751863887231198,
     ""},
    {"every species a singleton, 4 samples",
     8,
     {8},
     incidence(4),
     kZ95,
     true,
     29,
     16.556720689798448,
     13.375229213028469,
     90.04301296233194,
     ""},
    {"typed counts, no n: A = 1",
     30,
     {10, 6, 4, 3, 2},
     abundance(),
     kZ95,
     true,
     36.428571428571429,
     5.4687594826478149,
     31.513672009902206,
     57.302170048658618,
     ""},
    {"incidence without K: A = 1",
     30,
     {10, 6, 4, 3, 2},
     incidence(std::nullopt),
     kZ95,
     true,
     36.428571428571429,
     5.4687594826478149,
     31.513672009902206,
     57.302170048658618,
     ""},
    {"t = 50", 60, fiftyClasses(), abundance(individualsOf(fiftyClasses())), kZ95, true,
     67.194448727833462, 6.4378545376414463, 61.600217517020176, 92.345660478588497, ""},
    {"the 90% interval",
     40,
     {12, 7, 5, 3, 2, 1},
     abundance(219),
     1.6448536269514722,
     true,
     48.212328767123288,
     6.3371737912240515,
     42.668149354129956,
     65.276824805526169,
     ""},
    {"t = 1, species beyond: f_2 not known",
     10,
     {4},
     abundance(),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     kNotKnown},
    {"t = 0, species beyond", 3, {}, abundance(), kZ95, false, 0, 0, 0, 0, kNotKnown},
    {"t = 1, the species beyond abundant: f_2 = 0",
     10,
     {4},
     beyondAbundant(abundance()),
     kZ95,
     true,
     16,
     7.4161984870956629,
     10.908775750517199,
     49.613733068374474,
     ""},
    {"t = 51", 60, std::vector<double>(51, 1.0), abundance(), kZ95, false, 0, 0, 0, 0,
     "more than 50 frequency classes"},
    {"a frequency not finite",
     10,
     {4, kNaN},
     abundance(),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     "S, a frequency or the number of individuals is not a finite number"},
    {"n not finite",
     10,
     {4, 3, 3},
     abundance(kNaN),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     "S, a frequency or the number of individuals is not a finite number"},
    {"z negative",
     10,
     {4, 3, 3},
     abundance(),
     -1.0,
     false,
     0,
     0,
     0,
     0,
     "the quantile z of the interval is not a finite number of at least 0"},
    {"z not finite",
     10,
     {4, 3, 3},
     abundance(),
     kNaN,
     false,
     0,
     0,
     0,
     0,
     "the quantile z of the interval is not a finite number of at least 0"},
    // A (f_1 - 1) < 0: 0.5 (-0.5) / 4.
    {"a fractional f_1: below S",
     5,
     {0.5, 1},
     abundance(),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     "the estimate falls below S (only negative or fractional frequencies give that)"},
    // f_2 + 1 = 0.1: 30 + 1875 - 81000.
    {"a negative f_2: a negative variance",
     5,
     {3, -0.9},
     abundance(),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     "the variance is negative"},
    {"f_2 = -1: a division by zero", 5, {3, -1}, abundance(), kZ95, false, 0, 0, 0, 0, kNotFinite},
    {"S beyond the double range",
     1e308,
     {1e308, 2},
     abundance(),
     kZ95,
     false,
     0,
     0,
     0,
     0,
     kNotFinite},
};

TEST(ChaoEstimateTest, EdgeCases) {
  for (const ChaoCase& c : kChaoCases) {
    SCOPED_TRACE(c.name);
    const RichnessEstimate e = chaoEstimate(c.S, c.f, c.data, c.z);
    EXPECT_EQ(e.defined, c.defined);
    EXPECT_EQ(e.reason, c.reason);
    // Sums, products, quotients and a root, or through exp and log: within
    // 1e-13 of the exact values (0 exactly where they are 0).
    expectWithin(e.estimate, c.estimate, 1e-13, "estimate");
    expectWithin(e.standardError, c.se, 1e-13, "se");
    expectWithin(e.lower, c.lower, 1e-13, "lower");
    expectWithin(e.upper, c.upper, 1e-13, "upper");
  }
}

// The estimate and its variance are the doubles of the formulas as the
// header writes them, left to right: what another implementation following
// it gets, bit for bit.
TEST(ChaoEstimateTest, TheOrderOfEvaluationIsTheDocumentedOne) {
  std::mt19937_64 random(1984);
  int compared = 0;
  for (int draw = 0; draw < 2000; ++draw) {
    const RichnessCase c = testing_support::randomRichnessCase(random);
    // The size is tested first, so that f[0] and f[1] exist. f_1 = 1 must be left out because the
    // general variance does not apply there: {1, 2, 3} with K = 3 would give 1 / 81, where the
    // expected standard error is 0.
    if (c.f.size() < 2 || c.f[0] <= 1.0) continue;
    const double f1 = c.f[0], f2 = c.f[1];
    double A = 1.0;
    if (c.data.kind == RichnessData::Kind::kAbundance && c.data.individuals) {
      A = (*c.data.individuals - 1.0) / *c.data.individuals;
    } else if (c.data.kind == RichnessData::Kind::kIncidence && c.data.samples) {
      const auto K = static_cast<double>(*c.data.samples);
      // Written as one quotient: 1 - 1 / K rounds at other steps and may differ in the last bit.
      A = (K - 1.0) / K;
    }
    const double p = f2 + 1.0;
    const double u = A * f1 * (f1 - 1.0) / (2.0 * p);
    // For f_1 = 10, f_2 = 6 and A = 1 the terms are 6.4286 + 18.4184 + 5.0604 = 29.9073, whose
    // root is the 5.46876 of the typed counts case. Regrouping the factors can change the last bit
    // and fail the comparison below.
    const double var = u + A * A * f1 * (2.0 * f1 - 1.0) * (2.0 * f1 - 1.0) / (4.0 * p * p) +
                       A * A * f1 * f1 * f2 * (f1 - 1.0) * (f1 - 1.0) / (4.0 * p * p * p * p);
    const RichnessEstimate e = chaoEstimate(c.S, c.f, c.data, c.z);
    SCOPED_TRACE(testing_support::describe(c));
    ASSERT_TRUE(e.defined) << e.reason;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(e.estimate), std::bit_cast<std::uint64_t>(c.S + u));
    // IEEE 754 rounds the square root correctly, so equal bits in the variance give equal bits
    // here.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(e.standardError),
              std::bit_cast<std::uint64_t>(std::sqrt(var)));
    ++compared;
  }
  // Skipped draws check nothing; without this bound the test could pass having compared none.
  EXPECT_GT(compared, 500);
}

TEST(ChaoEstimateTest, AgreesWithTheModelOnRandomDataSets) {
  std::mt19937_64 random(1987);
  int defined = 0, point = 0, seenOnly = 0, incidenceSets = 0;
  for (int draw = 0; draw < 20000; ++draw) {
    const RichnessCase c = testing_support::randomRichnessCase(random);
    SCOPED_TRACE(testing_support::describe(c));
    const RichnessEstimate e = chaoEstimate(c.S, c.f, c.data, c.z);
    testing_support::expectAgrees(e, chaoModel(c.S, c.f, c.data, c.z), 1e-13);
    // Stops at the first data set that disagrees, so one fault does not report thousands of times.
    if (testing::Test::HasFailure()) return;
    defined += e.defined ? 1 : 0;
    point += e.defined && !e.reason.empty() ? 1 : 0;
    // Picks out the branch that gives the variance of S: the estimate equals S but no reason is
    // set, as for {0, 3, 4, 2, 1} with n = 31.
    seenOnly += e.defined && e.reason.empty() && e.estimate == c.S ? 1 : 0;
    incidenceSets += e.defined && c.data.kind == RichnessData::Kind::kIncidence ? 1 : 0;
  }
  // Every branch is met many times.
  EXPECT_GT(defined, 15000);
  // The undefined draws; the 20000 must stay equal to the bound of the loop.
  EXPECT_GT(20000 - defined, 200);
  EXPECT_GT(point, 500);
  EXPECT_GT(seenOnly, 300);
  EXPECT_GT(incidenceSets, 5000);
}

}  // namespace
}  // namespace jkspecies
