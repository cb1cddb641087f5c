// The estimate in the finite form, for K samples: every value of every order
// as the formulas give it with the correctly rounded coefficients of K
// samples, operation by operation as the limit form computes them; N_1 and
// N_2 against their closed forms; incidence tables against the delete-j
// estimates of every subset of their samples; and what K allows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "estimation/exact_coefficients.h"
#include "estimation/upper_normal_tail.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

using testing_support::deleteWeight;
using testing_support::exactInteger;
using testing_support::roundedCoefficients;
using testing_support::roundedToDouble;

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

Settings withSamples(std::uint64_t K) {
  Settings settings;
  settings.samples = K;
  return settings;
}

// What the formulas give, one straightforward loop each, with a(i, k) as
// given: N_k = S + sum (a - 1) f_i; the step's D = N_k+1 - N_k, Q2 = sum
// (f_i d) d over i <= k + 1, VD = (Q2 - D^2 / S) (S / (S - 1)), T = D /
// sqrt(VD); P = 2 Q(|T|); V_k = (S + (-N_k + sum (a a) f_i)) - sum f_i; m the
// first order with P > alpha; theta, nI and seI between orders m - 1 and m.
struct Reference {
  std::vector<double> N, standardError, T, P;
  int m = 0;
  double theta = 0.0;
  double nI = 0.0;
  double seI = 0.0;
};

Reference referenceOf(double S, const std::vector<double>& frequencies,
                      const testing_support::RoundedCoefficients& coefficients,
                      double alpha = kDefaultAlpha) {
  const int n = static_cast<int>(frequencies.size());
  auto a = [&](int i, int k) {
    return coefficients[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  };
  auto f = [&](int i) { return frequencies[static_cast<std::size_t>(i - 1)]; };
  Reference r;
  r.N.assign(static_cast<std::size_t>(n) + 1, 0.0);
  r.standardError = r.T = r.P = r.N;
  double sumF = 0.0;
  for (int i = 1; i <= n; ++i) sumF = sumF + f(i);
  for (int k = 1; k <= n; ++k) {
    double N = S;
    for (int i = 1; i <= k; ++i) N = N + (a(i, k) - 1.0) * f(i);
    r.N[static_cast<std::size_t>(k)] = N;
  }
  const double inflation = S / (S - 1.0);
  for (int k = 1; k < n; ++k) {
    const double D = r.N[static_cast<std::size_t>(k + 1)] - r.N[static_cast<std::size_t>(k)];
    double Q2 = 0.0;
    for (int i = 1; i <= k + 1; ++i) {
      const double d = a(i, k + 1) - a(i, k);
      Q2 = Q2 + f(i) * d * d;
    }
    const double VD = (Q2 - D * D / S) * inflation;
    r.T[static_cast<std::size_t>(k)] = D / std::sqrt(VD);
  }
  for (int k = 1; k <= n; ++k) {
    r.P[static_cast<std::size_t>(k)] =
        upperNormalTail(std::fabs(r.T[static_cast<std::size_t>(k)])) * 2.0;
    double sum = -r.N[static_cast<std::size_t>(k)];
    for (int i = 1; i <= n; ++i) sum = sum + (a(i, k) * a(i, k)) * f(i);
    r.standardError[static_cast<std::size_t>(k)] = std::sqrt((S + sum) - sumF);
  }
  int m = 1;
  while (m <= n && !(r.P[static_cast<std::size_t>(m)] > alpha)) ++m;
  r.m = m <= n ? m : 0;
  if (r.m == 1) {
    r.nI = r.N[1];
    r.seI = r.standardError[1];
  } else if (r.m > 1) {
    const double below = r.P[static_cast<std::size_t>(m - 1)];
    r.theta = (alpha - below) / (r.P[static_cast<std::size_t>(m)] - below);
    r.nI = (1.0 - r.theta) * r.N[static_cast<std::size_t>(m - 1)] +
           r.theta * r.N[static_cast<std::size_t>(m)];
    double sv = S - sumF;
    for (int i = 1; i <= n; ++i) {
      const double aI = (1.0 - r.theta) * a(i, m - 1) + r.theta * a(i, m);
      sv = sv + (aI * aI) * f(i);
    }
    r.seI = std::sqrt(sv - r.nI);
  }
  return r;
}

void expectAsTheFormulasGive(double S, const std::vector<double>& f, std::uint64_t K,
                             const std::string& what) {
  SCOPED_TRACE(what);
  const Estimate e = estimate(S, f, withSamples(K));
  ASSERT_TRUE(e.ok()) << e.status << " " << e.message;
  const Reference r = referenceOf(S, f, roundedCoefficients(K));
  ASSERT_EQ(e.orders().size(), f.size());
  for (std::size_t k = 1; k <= f.size(); ++k) {
    const OrderRow& row = e.orders()[k - 1];
    EXPECT_EQ(bits(row.estimate), bits(r.N[k])) << "N_" << k;
    EXPECT_EQ(bits(row.standardError), bits(r.standardError[k])) << "se_" << k;
    EXPECT_EQ(bits(row.statistic), bits(r.T[k])) << "T_" << k;
    EXPECT_EQ(bits(row.p), bits(r.P[k])) << "P_" << k;
  }
  EXPECT_EQ(e.selectedOrder, r.m);
  EXPECT_EQ(bits(e.theta), bits(r.theta));
  EXPECT_EQ(bits(e.estimate), bits(r.nI));
  EXPECT_EQ(bits(e.standardError), bits(r.seI));
}

// A table of K samples by `species` species whose incidences fall off as
// sampled communities' do: species s is present in each sample with
// probability 0.9^(s / 3) or so.
std::vector<double> incidenceTable(std::size_t K, std::size_t species, std::mt19937_64& random) {
  std::vector<double> cells(K * species, 0.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (std::size_t s = 0; s < species; ++s) {
    const double p = std::pow(0.9, static_cast<double>(s) / 3.0) * uniform(random);
    for (std::size_t row = 0; row < K; ++row) {
      if (uniform(random) < p) cells[row * species + s] = 1.0 + static_cast<double>(random() % 4);
    }
  }
  return cells;
}

Frequencies finiteIncidence(const std::vector<double>& cells, std::size_t K, std::size_t species) {
  std::vector<std::size_t> rows(K);
  for (std::size_t row = 0; row < K; ++row) rows[row] = row;
  return incidenceFrequencies(
      CountTable{cells.data(), K, species, static_cast<std::ptrdiff_t>(species), 1}, rows,
      CoefficientForm::kFinite);
}

TEST(FiniteSampleEstimateTest, EveryOrderIsTheFormulasWithTheRoundedCoefficients) {
  std::mt19937_64 random(20261231);
  for (std::size_t K = 2; K <= 60; ++K) {
    const std::size_t species = 3 * K + 20;
    const std::vector<double> cells = incidenceTable(K, species, random);
    const Frequencies data = finiteIncidence(cells, K, species);
    ASSERT_EQ(data.t, finiteSampleOrders(K));
    const std::vector<double> f(data.frequencies().begin(), data.frequencies().end());
    expectAsTheFormulasGive(data.S, f, K, "incidence table of " + std::to_string(K) + " samples");
  }
}

TEST(FiniteSampleEstimateTest, FewerFrequenciesThanOrdersAndManySamples) {
  expectAsTheFormulasGive(31, {20, 5, 3, 2, 1}, 12, "the sample data set, 12 samples");
  expectAsTheFormulasGive(31, {20, 5, 3, 2, 1}, 1000, "the sample data set, 1000 samples");
  expectAsTheFormulasGive(130, {40, 21, 12, 9, 6, 5, 3, 2, 2, 1}, 3000, "3000 samples");
  expectAsTheFormulasGive(2.5, {1.25, 0.5}, 7, "fractions");
}

// N_1 = S + f_1 (K - 1) / K and N_2 = S + f_1 (2K - 3) / K - f_2 (K - 2)^2 /
// (K (K - 1)), in exact fractions, to a relative 1e-13.
TEST(FiniteSampleEstimateTest, OrdersOneAndTwoAreTheClosedForms) {
  std::mt19937_64 random(4);
  for (std::size_t samples = 2; samples <= 60; ++samples) {
    const std::size_t species = 2 * samples + 30;
    const std::vector<double> cells = incidenceTable(samples, species, random);
    const Frequencies data = finiteIncidence(cells, samples, species);
    const Estimate e = estimate(data.S, data.frequencies(), withSamples(samples));
    ASSERT_TRUE(e.ok()) << samples << ": " << e.message;
    const mpz_class K = exactInteger(samples);
    const mpq_class S = data.S;
    const mpq_class f1 = data.f[0];
    const double N1 = roundedToDouble(S + f1 * mpq_class(K - 1, K));
    EXPECT_LE(std::fabs(e.orders()[0].estimate - N1), 1e-13 * std::fabs(N1)) << samples;
    if (samples >= 3) {
      const mpq_class f2 = data.f[1];
      mpq_class second((K - 2) * (K - 2), K * (K - 1));
      second.canonicalize();
      mpq_class first(2 * K - 3, K);
      first.canonicalize();
      const double N2 = roundedToDouble(S + f1 * first - f2 * second);
      EXPECT_LE(std::fabs(e.orders()[1].estimate - N2), 1e-13 * std::fabs(N2)) << samples;
    }
  }
}

// The estimates of an incidence table are the generalized jackknife of its
// own samples: N_k = sum over j of w_j S_(j), S_(j) the species seen in K - j
// samples averaged over every such subset, by brute force.
TEST(FiniteSampleEstimateTest, IncidenceTablesAreTheJackknifeOfTheirSubsets) {
  std::mt19937_64 random(12);
  for (int K = 2; K <= 12; ++K) {
    const auto samples = static_cast<std::size_t>(K);
    const std::size_t species = 25;
    const std::vector<double> cells = incidenceTable(samples, species, random);
    const Frequencies data = finiteIncidence(cells, samples, species);
    const Estimate e = estimate(data.S, data.frequencies(), withSamples(samples));
    ASSERT_EQ(e.orders().size(), static_cast<std::size_t>(K - 1));
    // Seen in each subset of samples: the species present in one of them.
    std::vector<mpq_class> seenInSubsets(samples + 1, 0);
    std::vector<long> subsetsOfSize(samples + 1, 0);
    for (unsigned subset = 0; subset < (1u << K); ++subset) {
      const auto size = static_cast<std::size_t>(std::popcount(subset));
      ++subsetsOfSize[size];
      for (std::size_t s = 0; s < species; ++s) {
        bool seen = false;
        for (std::size_t row = 0; row < samples; ++row) {
          seen = seen || (((subset >> row) & 1u) != 0 && cells[row * species + s] > 0.0);
        }
        if (seen) seenInSubsets[size] += 1;
      }
    }
    for (int k = 1; k <= K - 1; ++k) {
      mpq_class N = 0;
      for (int j = 0; j <= k; ++j) {
        const auto kept = static_cast<std::size_t>(K - j);
        N += deleteWeight(samples, j, k) * seenInSubsets[kept] / subsetsOfSize[kept];
      }
      const double exact = roundedToDouble(N);
      EXPECT_LE(std::fabs(e.orders()[static_cast<std::size_t>(k - 1)].estimate - exact),
                1e-12 * std::fabs(exact))
          << "K = " << K << ", order " << k;
    }
  }
}

TEST(FiniteSampleEstimateTest, OneSampleOrNoneGivesNoOrder) {
  for (const std::uint64_t K : {0ull, 1ull}) {
    const Estimate e = estimate(12, {}, withSamples(K));
    EXPECT_TRUE(e.ok()) << K;
    EXPECT_TRUE(e.orders().empty());
    EXPECT_EQ(e.estimate, 0.0);
    EXPECT_EQ(e.interval.method, IntervalMethod::kNormal);
  }
}

TEST(FiniteSampleEstimateTest, AnyNumberOfSamplesWorks) {
  const double f[] = {20, 5, 3, 2, 1};
  const Estimate most = estimate(31, f, withSamples(std::numeric_limits<std::uint64_t>::max()));
  const Estimate limit = estimate(31, f);
  ASSERT_TRUE(most.ok());
  // So many samples that the coefficients of these orders are the limit's.
  for (std::size_t k = 0; k < 5; ++k) {
    if (k % 2 == 0) {
      EXPECT_EQ(most.orders()[k].estimate, limit.orders()[k].estimate) << k;
    }
  }
  EXPECT_NEAR(most.estimate, limit.estimate, 1e-9 * limit.estimate);
}

struct SampleStatusCase {
  std::string name;
  std::uint64_t K;
  std::vector<double> f;
  Settings settings;
  std::string status;
  std::string message;
};

void PrintTo(const SampleStatusCase& c, std::ostream* out) { *out << c.name; }

class FiniteSampleStatusTest : public testing::TestWithParam<SampleStatusCase> {};

TEST_P(FiniteSampleStatusTest, IsAStatusOfTheData) {
  const SampleStatusCase& c = GetParam();
  Settings settings = c.settings;
  settings.samples = c.K;
  const Estimate e = estimate(100, c.f, settings);
  EXPECT_EQ(e.status, c.status);
  EXPECT_EQ(e.message, c.message);
  EXPECT_EQ(e.failedStep, Step::kData);
  EXPECT_TRUE(e.orders().empty());
  // The Estimator says the same.
  const Estimate again = Estimator(settings)(100, c.f);
  EXPECT_EQ(again.status, c.status);
  EXPECT_EQ(again.message, c.message);
}

const std::vector<double> kFiftyOne(51, 1.0);

INSTANTIATE_TEST_SUITE_P(
    Statuses, FiniteSampleStatusTest,
    testing::Values(
        SampleStatusCase{"AClassAboveK",
                         5,
                         {3, 2, 1, 0, 0, 0, 1},
                         {},
                         "DS-04",
                         "f_7 = 1 is not zero with 5 samples: no species is seen in more samples "
                         "than there are"},
        SampleStatusCase{"TheHighestClassAboveKIsNamed",
                         5,
                         {3, 2, 1, 0, 0, 2.5, 0, -1, 0},
                         {},
                         "DS-04",
                         "f_8 = -1 is not zero with 5 samples: no species is seen in more samples "
                         "than there are"},
        SampleStatusCase{"NoSamples",
                         0,
                         {2},
                         {},
                         "DS-04",
                         "f_1 = 2 is not zero with 0 samples: no species is seen in more samples "
                         "than there are"},
        SampleStatusCase{"NotFiniteFirst",
                         3,
                         {1, 0, std::nan(""), 4},
                         {},
                         "DS-02",
                         "f_3 = nan is not a finite number"},
        SampleStatusCase{"SettingsFirst",
                         3,
                         {1, 0, 0, 4},
                         Settings{0.0},
                         "DS-03",
                         "the significance level 0 is not between 0 and 1"}));

// Frequencies of classes from K on that hold no species above K count in S
// only, as a table of K samples counts them: the estimate of K samples takes
// them as finiteSampleFrequencies gives them, and is that of the classes it
// keeps.
struct BeyondTheOrdersCase {
  std::string name;
  std::uint64_t K;
  std::vector<double> given;
  std::vector<double> kept;
};

void PrintTo(const BeyondTheOrdersCase& c, std::ostream* out) { *out << c.name; }

class BeyondTheOrdersTest : public testing::TestWithParam<BeyondTheOrdersCase> {};

TEST_P(BeyondTheOrdersTest, CountInSOnly) {
  const BeyondTheOrdersCase& c = GetParam();
  const Estimate given = estimate(100, c.given, withSamples(c.K));
  const Estimate kept = estimate(100, c.kept, withSamples(c.K));
  EXPECT_EQ(given.status, "ok");
  EXPECT_EQ(given.status, kept.status);
  ASSERT_EQ(given.orders().size(), kept.orders().size());
  for (std::size_t k = 0; k < kept.orders().size(); ++k) {
    EXPECT_EQ(bits(given.orders()[k].estimate), bits(kept.orders()[k].estimate));
  }
  EXPECT_EQ(bits(given.estimate), bits(kept.estimate));
  EXPECT_EQ(bits(given.standardError), bits(kept.standardError));
  // The Estimator says the same.
  EXPECT_EQ(bits(Estimator(withSamples(c.K))(100, c.given).estimate), bits(kept.estimate));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, BeyondTheOrdersTest,
    testing::Values(
        BeyondTheOrdersCase{"EveryClassUpToK", 5, {3, 2, 1, 0, 1}, {3, 2, 1, 0}},
        BeyondTheOrdersCase{"ZerosAboveTheOrders", 5, {3, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0}},
        BeyondTheOrdersCase{"OneSample", 1, {4}, {}},
        BeyondTheOrdersCase{"MoreThanFiftyOrders", 100, kFiftyOne, std::vector<double>(50, 1.0)}));

TEST(FiniteSampleEstimateTest, TheEstimatorKeepsItsTablesAndCopiesShareThem) {
  const double f[] = {20, 5, 3, 2, 1};
  const Estimator twelve(withSamples(12));
  const Estimator copy = twelve;
  // Many other numbers of samples since, the cache full of them.
  for (std::uint64_t K = 500; K < 560; ++K) Estimator{withSamples(K)};
  const Estimate fromOriginal = twelve(31, f);
  const Estimate fromCopy = copy(31, f);
  const Estimate fresh = estimate(31, f, withSamples(12));
  EXPECT_EQ(bits(fromOriginal.estimate), bits(fresh.estimate));
  EXPECT_EQ(bits(fromCopy.estimate), bits(fresh.estimate));
  EXPECT_EQ(copy.settings().samples, 12u);
}

}  // namespace
}  // namespace jkspecies
