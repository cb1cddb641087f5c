// The estimators of a run for many numbers of samples: each K's is the
// Estimator of that K, made once while it is kept, and none is the limit
// form's.
#include "estimation/estimator_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace jkspecies {
namespace {

Settings settingsOf(std::optional<std::uint64_t> samples) {
  Settings settings;
  settings.alpha = 0.1;
  settings.level = 0.9;
  settings.samples = samples;
  return settings;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The same estimate, bit for bit, as the Estimator of these settings.
void expectEstimatesAs(const Estimator& estimator, const Settings& settings) {
  const std::vector<double> f = {20, 5, 3, 2, 1};
  const Estimate got = estimator(31, f);
  const Estimate want = Estimator(settings)(31, f);
  EXPECT_EQ(estimator.settings().samples, settings.samples);
  EXPECT_EQ(estimator.settings().alpha, settings.alpha);
  EXPECT_EQ(estimator.settings().level, settings.level);
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(bits(got.estimate), bits(want.estimate));
  EXPECT_EQ(bits(got.interval.upper), bits(want.interval.upper));
}

TEST(EstimatorSetTest, NoSamplesIsTheLimitForm) {
  EstimatorSet estimators(settingsOf(12));  // the settings' own samples do not count
  expectEstimatesAs(estimators.of(std::nullopt), settingsOf(std::nullopt));
}

TEST(EstimatorSetTest, EachNumberOfSamplesHasItsOwnEstimator) {
  EstimatorSet estimators(settingsOf(std::nullopt));
  for (const std::uint64_t K : {6u, 12u, 6u, 100u, 12u}) {
    SCOPED_TRACE(K);
    expectEstimatesAs(estimators.of(K), settingsOf(K));
  }
  // Met again, the same K gives the estimator kept for it.
  const Estimator* six = &estimators.of(6);
  estimators.of(std::nullopt);
  EXPECT_EQ(&estimators.of(6), six);
}

TEST(EstimatorSetTest, MoreNumbersThanItKeepsStillGiveTheirOwn) {
  EstimatorSet estimators(settingsOf(std::nullopt));
  const std::uint64_t most = EstimatorSet::kKept + 8;
  for (std::uint64_t K = 2; K < 2 + most; ++K) estimators.of(K);
  for (std::uint64_t K = 2; K < 2 + most; K += 5) {
    SCOPED_TRACE(K);
    expectEstimatesAs(estimators.of(K), settingsOf(K));
  }
}

}  // namespace
}  // namespace jkspecies
