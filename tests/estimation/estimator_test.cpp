// The library's one function: the values of every step for the worked
// examples, each failure as a status at its step with the rows before it, the
// settings, results that copy whole, no allocation, threads, the table rules,
// and the floating-point rules the library is compiled with.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jkspecies/jkspecies.h"
#include "support/close_values.h"

// Every allocation of the test binary is counted while `gCounting` is set.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// GCC takes malloc and free inlined into new and delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace jkspecies {
namespace {

using testing_support::expectClose;

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(EstimateTest, TheFirstWorkedExample) {
  const double f[] = {10, 6, 4, 3, 2};
  const Estimate e = estimate(30, f);
  EXPECT_EQ(e.status, "ok");
  EXPECT_EQ(e.message, "");
  EXPECT_TRUE(e.ok());
  ASSERT_EQ(e.orders().size(), 5u);
  const double estimates[] = {40, 44, 46, 47, 47};
  const double standardErrors[] = {4.47213595499958, 7.745966692414834, 12.806248474865697,
                                   21.447610589527216, 36.66060555964672};
  const double statistics[] = {1.0, 0.31955074097291347, 0.09689247393549993, 0, 0};
  const double p[] = {0.3173105310212704, 0.7493090883014292, 0.9228117160067644, 1.000000057537008,
                      1.000000057537008};
  for (std::size_t k = 0; k < 5; ++k) {
    const OrderRow& row = e.orders()[k];
    EXPECT_EQ(row.order, static_cast<int>(k + 1));
    EXPECT_EQ(row.estimate, estimates[k]);
    EXPECT_EQ(row.standardError, standardErrors[k]);
    EXPECT_EQ(row.statistic, statistics[k]);
    expectClose(row.p, p[k]);  // as computed, above 1 for the last orders
  }
  EXPECT_EQ(e.selectedOrder, 1);
  EXPECT_EQ(e.theta, 0.0);
  EXPECT_EQ(e.estimate, 40.0);
  EXPECT_EQ(e.standardError, 4.47213595499958);
  EXPECT_EQ(e.interval.method, IntervalMethod::kLogNormal);
}

TEST(EstimateTest, TheSecondWorkedExampleInterpolates) {
  const double f[] = {20, 5, 3, 2, 1};
  const Estimate e = estimate(31, f);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e.selectedOrder, 3);
  expectClose(e.theta, 0.07500549178066256);
  expectClose(e.estimate, 66.97507139314862);
  expectClose(e.standardError, 11.345374872365257);
  EXPECT_EQ(e.interval.method, IntervalMethod::kLogNormal);
  // Worked from the figures above with the log-normal formula.
  expectClose(e.interval.lower, 50.67422461887243);
  expectClose(e.interval.upper, 96.78179251347362);
  const double statistics[] = {3.5032452487268526, 2.08702422197079, 1.2488261636447284,
                               0.7027642214999339, 0};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(e.orders()[k].statistic, statistics[k]);
}

TEST(EstimateTest, NoFrequenciesGiveZeroesAndAPointInterval) {
  const Estimate e = estimate(30, {});
  ASSERT_TRUE(e.ok());
  EXPECT_TRUE(e.orders().empty());
  EXPECT_EQ(e.selectedOrder, 0);
  EXPECT_EQ(e.estimate, 0.0);
  EXPECT_EQ(e.standardError, 0.0);
  EXPECT_EQ(e.interval.method, IntervalMethod::kNormal);
  EXPECT_EQ(e.interval.lower, 0.0);
  EXPECT_EQ(e.interval.upper, 0.0);
}

TEST(EstimateTest, SettingsChooseTheLevels) {
  const double f[] = {20, 5, 3, 2, 1};
  // At alpha = 0.3 the test between orders 3 and 4 (P = 0.2117) is significant.
  EXPECT_EQ(estimate(31, f, Settings{0.3}).selectedOrder, 4);
  const Estimate narrow = estimate(31, f, Settings{kDefaultAlpha, 0.5});
  const Estimate wide = estimate(31, f);
  EXPECT_EQ(narrow.estimate, wide.estimate);
  EXPECT_GT(narrow.interval.lower, wide.interval.lower);
  EXPECT_LT(narrow.interval.upper, wide.interval.upper);
  const Estimate without = estimate(31, f, Settings{kDefaultAlpha, kDefaultLevel, false});
  EXPECT_EQ(without.estimate, wide.estimate);
  EXPECT_EQ(without.interval.method, IntervalMethod::kNone);
  EXPECT_EQ(without.interval.lower, 0.0);
}

TEST(EstimateTest, TheEstimatorGivesWhatTheFunctionGives) {
  const Estimator estimator(Settings{0.1, 0.9});
  const double f[] = {20, 5, 3, 2, 1};
  const Estimate once = estimate(31, f, Settings{0.1, 0.9});
  const Estimate again = estimator(31, f);
  EXPECT_EQ(bits(once.estimate), bits(again.estimate));
  EXPECT_EQ(bits(once.interval.lower), bits(again.interval.lower));
  EXPECT_EQ(bits(once.interval.upper), bits(again.interval.upper));
  EXPECT_EQ(estimator.settings().alpha, 0.1);
}

// Each failure is a status at its step: the rows computed before it, and no
// value of the steps after it.
struct StatusCase {
  std::string name;
  double S;
  std::vector<double> f;
  Settings settings;
  std::string status;
  std::string message;  // the whole sentence, or its start when it ends in "..."
  Step step;
  std::size_t rows;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class EstimateStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(EstimateStatusTest, IsReportedAtItsStep) {
  const StatusCase& c = GetParam();
  const Estimate e = estimate(c.S, c.f, c.settings);
  EXPECT_EQ(e.status, c.status);
  if (c.message.ends_with("...")) {
    EXPECT_TRUE(e.message.view().starts_with(c.message.substr(0, c.message.size() - 3)))
        << e.message;
  } else {
    EXPECT_EQ(e.message, c.message);
  }
  EXPECT_FALSE(e.ok());
  EXPECT_EQ(e.failedStep, c.step);
  EXPECT_EQ(e.orders().size(), c.rows);
  if (c.step < Step::kInterval) {
    EXPECT_EQ(e.estimate, 0.0);
    EXPECT_EQ(e.standardError, 0.0);
  }
  EXPECT_EQ(e.interval.method, IntervalMethod::kNone);
}

const Settings kDefaults;

INSTANTIATE_TEST_SUITE_P(
    Statuses, EstimateStatusTest,
    testing::Values(
        StatusCase{"MoreThanFiftyFrequencies", 100, std::vector<double>(51, 1.0), kDefaults,
                   "DS-01",
                   "the number of frequencies 51 exceeds the limit of 50 frequency classes",
                   Step::kData, 0},
        StatusCase{"SNotFinite",
                   std::nan(""),
                   {1, 2},
                   kDefaults,
                   "DS-02",
                   "S = nan is not a finite number",
                   Step::kData,
                   0},
        StatusCase{"FrequencyNotFinite",
                   10,
                   {1, 2, -std::numeric_limits<double>::infinity()},
                   kDefaults,
                   "DS-02",
                   "f_3 = -inf is not a finite number",
                   Step::kData,
                   0},
        StatusCase{"AlphaOutOfRange",
                   10,
                   {1, 2},
                   Settings{0.0},
                   "DS-03",
                   "the significance level 0 is not between 0 and 1",
                   Step::kData,
                   0},
        StatusCase{"LevelOutOfRange",
                   10,
                   {1, 2},
                   Settings{kDefaultAlpha, 1.0},
                   "DS-03",
                   "the confidence level 1 is not between 0 and 1",
                   Step::kData,
                   0},
        StatusCase{"SpeciesCountOne",
                   1,
                   {1, 0},
                   kDefaults,
                   "KO-01",
                   "division by zero in the variance of the step between orders 1 and 2",
                   Step::kEstimates,
                   0},
        StatusCase{"EstimateBeyondRange",
                   1,
                   {1e308, 0, -1e308},
                   kDefaults,
                   "KO-02",
                   "the estimate of order 2 exceeds the range of double precision",
                   Step::kEstimates,
                   0},
        StatusCase{"NegativeVarianceOfOrderThree",
                   1000,
                   {0, 1, -3.5},
                   kDefaults,
                   "LI-03",
                   "square root of a negative number (-1) in the variance of the estimate of "
                   "order 3",
                   Step::kOrders,
                   2},
        StatusCase{"NegativeInterpolatedVariance",
                   51,
                   {1, 50},
                   kDefaults,
                   "LI-03",
                   "square root of a negative number (-0.2224999...",
                   Step::kInterpolation,
                   2},
        // N = f_1 = 1e-308, the least the dialogue reads, and se = 1.414e-154:
        // (se / f0)^2 = 2e308 is beyond the range.
        StatusCase{"IntervalBeyondRange",
                   0,
                   {1e-308},
                   kDefaults,
                   "KO-02",
                   "the confidence interval exceeds the range of double precision",
                   Step::kInterval,
                   1}));

TEST(EstimateTest, AnIntervalFailureKeepsTheFinalEstimate) {
  const double f[] = {1e-308};
  const Estimate e = estimate(0, f);
  ASSERT_EQ(e.failedStep, Step::kInterval);
  EXPECT_EQ(e.selectedOrder, 1);
  EXPECT_EQ(e.estimate, 1e-308);
  EXPECT_GT(e.standardError, 0.0);
  // Without the interval the same data set is computed to the end.
  EXPECT_TRUE(estimate(0, f, Settings{kDefaultAlpha, kDefaultLevel, false}).ok());
}

// f0 = N - S = 1e-200 squares to 0, se = 1.414e-100 to 2e-200: the plain
// ratio is infinite, se / f0 squared is 2e200, and the interval exists.
TEST(EstimateTest, AFewUnseenBelowTheSquaresRangeHaveTheirInterval) {
  const double f[] = {1e-200};
  const Estimate e = estimate(0, f);
  ASSERT_TRUE(e.ok()) << e.message;
  EXPECT_EQ(e.estimate, 1e-200);
  EXPECT_EQ(e.interval.method, IntervalMethod::kLogNormal);
  // C = exp(z sqrt(ln(1 + 2e200))) = 1.9065e18, worked in double arithmetic;
  // at 60 digits (mpmath) the bounds are 5.2452033302935501e-219 and
  // 1.9065037845616454e-182: the exponent of 42 spreads the roundings of the
  // ratio and of z over the last 50 units.
  expectClose(e.interval.lower, 5.2452033302936031e-219, "lower");
  expectClose(e.interval.upper, 1.9065037845616261e-182, "upper");
}

TEST(EstimateTest, ACopyHoldsItsOwnMessageAndRows) {
  std::optional<Estimate> copy;
  {
    const double f[] = {0, 1, -3.5};
    const Estimate original = estimate(1000, f);
    copy = original;
    Estimate assigned;
    assigned = original;
    EXPECT_EQ(assigned.message, original.message);
    EXPECT_NE(assigned.message.data(), original.message.data());
  }
  EXPECT_EQ(copy->status, "LI-03");
  EXPECT_EQ(copy->message,
            "square root of a negative number (-1) in the variance of the estimate of order 3");
  ASSERT_EQ(copy->orders().size(), 2u);
  EXPECT_EQ(copy->orders()[1].estimate, 999.0);  // 1000 + 2 x 0 - 1
}

TEST(EstimateTest, AllocatesNothing) {
  const double good[] = {20, 5, 3, 2, 1};
  const double failing[] = {0, 1, -3.5};
  const Estimator estimator;
  gAllocations = 0;
  gCounting = true;
  const Estimate first = estimator(31, good);
  const Estimate second = estimator(1000, failing);
  const Estimate third = estimate(31, good, Settings{0.1, 0.9});
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_TRUE(first.ok());
  EXPECT_FALSE(second.ok());
  EXPECT_TRUE(third.ok());
}

TEST(EstimateTest, ChaoAndAceAllocateNothing) {
  const double f[] = {12, 7, 5, 3, 2, 1};
  RichnessData data;
  data.individuals = 219;
  data.beyondAbundant = true;
  const double z = intervalQuantile(0.95);
  gAllocations = 0;
  gCounting = true;
  const RichnessEstimate chao = chaoEstimate(40, f, data, z);
  const RichnessEstimate ace = aceEstimate(40, f, data, z);
  data.beyondAbundant = false;
  const RichnessEstimate undefined = aceEstimate(40, f, data, z);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_TRUE(chao.defined);
  EXPECT_TRUE(ace.defined);
  EXPECT_FALSE(undefined.defined);
}

// With a number of samples the coefficients are taken when the Estimator is
// made, or by estimate() from the cache, where they stay: the estimates of
// data sets allocate nothing.
TEST(EstimateTest, TheFiniteFormAllocatesOnlyItsTables) {
  const double good[] = {20, 5, 3, 2, 1};
  const double failing[] = {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // f_13, of 12 samples
  Settings settings;
  settings.samples = 12;
  gAllocations = 0;
  gCounting = true;
  const Estimator estimator(settings);
  gCounting = false;
  EXPECT_GT(gAllocations.load(), 0);  // its tables, unless another test built them
  gAllocations = 0;
  gCounting = true;
  const Estimate first = estimator(31, good);
  const Estimate second = estimator(31, failing);
  const Estimate third = estimate(31, good, settings);  // found in the cache
  const Estimator copy = estimator;
  const Estimate fourth = copy(31, good);
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(second.status, "DS-04");
  EXPECT_EQ(bits(third.estimate), bits(first.estimate));
  EXPECT_EQ(bits(fourth.estimate), bits(first.estimate));
}

// Random data sets, with failures among them.
std::vector<std::pair<double, std::vector<double>>> randomDataSets(int count) {
  std::mt19937_64 random(20261230);
  std::vector<std::pair<double, std::vector<double>>> dataSets;
  for (int i = 0; i < count; ++i) {
    const std::size_t t = random() % 12;
    std::vector<double> f(t);
    double sum = 0;
    for (double& value : f) {
      value = static_cast<double>(random() % 40) - (random() % 9 == 0 ? 20.0 : 0.0);
      sum += value;
    }
    dataSets.emplace_back(sum + static_cast<double>(random() % 30), f);
  }
  return dataSets;
}

TEST(EstimateTest, ThreadsGetWhatOneThreadGets) {
  const auto dataSets = randomDataSets(2000);
  std::vector<Estimate> alone;
  for (const auto& [S, f] : dataSets) alone.push_back(estimate(S, f));
  std::vector<std::vector<std::uint64_t>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < seen.size(); ++thread) {
    threads.emplace_back([&, thread] {
      for (const auto& [S, f] : dataSets) {
        const Estimate e = estimate(S, f);
        seen[thread].push_back(bits(e.estimate) ^ bits(e.interval.upper) ^ e.orders().size());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t thread = 0; thread < seen.size(); ++thread) {
    ASSERT_EQ(seen[thread].size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(seen[thread][i],
                bits(alone[i].estimate) ^ bits(alone[i].interval.upper) ^ alone[i].orders().size())
          << "data set " << i << " in thread " << thread;
    }
  }
}

// Threads that each take the tables of many numbers of samples, more than
// the cache holds, while the others do: the same values as one thread alone.
TEST(EstimateTest, ThreadsWithSamplesGetWhatOneThreadGets) {
  const auto dataSets = randomDataSets(400);
  auto samplesOf = [](std::size_t i, std::size_t t) {
    return static_cast<std::uint64_t>(t + 1 + (i * 7) % 45);
  };
  auto valueOf = [](const Estimate& e) {
    return bits(e.estimate) ^ bits(e.interval.upper) ^ e.orders().size() ^ e.status.size();
  };
  std::vector<std::uint64_t> alone;
  for (std::size_t i = 0; i < dataSets.size(); ++i) {
    Settings settings;
    settings.samples = samplesOf(i, dataSets[i].second.size());
    alone.push_back(valueOf(estimate(dataSets[i].first, dataSets[i].second, settings)));
  }
  std::vector<std::vector<std::uint64_t>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < seen.size(); ++thread) {
    threads.emplace_back([&, thread] {
      for (std::size_t n = 0; n < dataSets.size(); ++n) {
        // Each thread in its own order.
        const std::size_t i = (n * (2 * thread + 1)) % dataSets.size();
        Settings settings;
        settings.samples = samplesOf(i, dataSets[i].second.size());
        seen[thread].push_back(valueOf(estimate(dataSets[i].first, dataSets[i].second, settings)));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t thread = 0; thread < seen.size(); ++thread) {
    ASSERT_EQ(seen[thread].size(), alone.size());
    for (std::size_t n = 0; n < alone.size(); ++n) {
      const std::size_t i = (n * (2 * thread + 1)) % dataSets.size();
      EXPECT_EQ(seen[thread][n], alone[i]) << "data set " << i << " in thread " << thread;
    }
  }
}

// A fused multiply-add rounds once where the formula rounds twice: these
// values change in their last bit when the library is compiled with
// contraction (checked with -mfma -ffp-contract=fast). Neither passes through
// the exponential.
TEST(EstimateTest, TheLibraryRoundsEachOperationAsWritten) {
  const double twoClasses[] = {3.7, 1.1};
  // sqrt(V_2), V_2 = (S + (-N_2 + a(1,2)^2 f_1 + a(2,2)^2 f_2)) - (f_1 + f_2).
  EXPECT_EQ(bits(estimate(10.3, twoClasses).orders()[1].standardError), bits(0x1.2d8c4a212f63ap+2));
  const double threeClasses[] = {5.3, 2.2, 0.7};
  // N_3 = ((8.9 + 3 x 5.3) + -3 x 2.2) + 0.7.
  EXPECT_EQ(bits(estimate(8.9, threeClasses).orders()[2].estimate), bits(0x1.2e66666666665p+4));
  EXPECT_EQ(bits(((8.9 + 3 * 5.3) + -3 * 2.2) + 0.7), bits(0x1.2e66666666665p+4));
}

TEST(SettingsTest, LevelsStrictlyBetweenZeroAndOne) {
  EXPECT_TRUE(isValidAlpha(kDefaultAlpha));
  EXPECT_TRUE(isValidLevel(kDefaultLevel));
  for (const double bad : {0.0, 1.0, -0.5, 2.0, std::nan("")}) {
    EXPECT_FALSE(isValidAlpha(bad)) << bad;
    EXPECT_FALSE(isValidLevel(bad)) << bad;
  }
  // (1 + L) / 2 rounds to 1 just below 1: no quantile exists there.
  EXPECT_FALSE(isValidLevel(0.99999999999999989));
  EXPECT_TRUE(isValidAlpha(0.99999999999999989));
}

}  // namespace
}  // namespace jkspecies
