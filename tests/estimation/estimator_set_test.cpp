// The estimates of a run for many numbers of samples: each data set's is that
// of an Estimator of its own K in the finite form, of the limit form
// otherwise, bit for bit, whatever the set keeps.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "jkspecies/jkspecies.h"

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
void expectTheEstimateOf(const Estimate& got, const Settings& settings,
                         const std::vector<double>& f) {
  const Estimate want = Estimator(settings)(31, f);
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.selectedOrder, want.selectedOrder);
  EXPECT_EQ(bits(got.estimate), bits(want.estimate));
  EXPECT_EQ(bits(got.interval.upper), bits(want.interval.upper));
  EXPECT_EQ(got.orders().size(), want.orders().size());
}

const std::vector<double> kFrequencies = {20, 5, 3, 2, 1};

TEST(EstimatorSetTest, TheFiniteFormNeedsBothTheFormAndTheSamples) {
  EstimatorSet estimators(settingsOf(12));  // the settings' own samples do not count
  struct Case {
    std::optional<std::uint64_t> samples;
    CoefficientForm form;
    std::optional<std::uint64_t> takes;
  };
  const Case cases[] = {
      {std::nullopt, CoefficientForm::kLimit, std::nullopt},
      {12, CoefficientForm::kLimit, std::nullopt},
      {std::nullopt, CoefficientForm::kFinite, std::nullopt},
      {12, CoefficientForm::kFinite, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples.value_or(0));
    SCOPED_TRACE(static_cast<int>(c.form));
    expectTheEstimateOf(estimators(31, kFrequencies, c.samples, c.form), settingsOf(c.takes),
                        kFrequencies);
  }
  EXPECT_NE(bits(estimators(31, kFrequencies, 12, CoefficientForm::kFinite).estimate),
            bits(estimators(31, kFrequencies, 12, CoefficientForm::kLimit).estimate));
}

TEST(EstimatorSetTest, EachNumberOfSamplesHasItsOwnCoefficients) {
  EstimatorSet estimators(settingsOf(std::nullopt));
  for (const std::uint64_t K : {6u, 12u, 6u, 100u, 12u}) {
    SCOPED_TRACE(K);
    expectTheEstimateOf(estimators(31, kFrequencies, K, CoefficientForm::kFinite), settingsOf(K),
                        kFrequencies);
  }
}

TEST(EstimatorSetTest, MoreNumbersThanItKeepsStillGiveTheirOwn) {
  EstimatorSet estimators(settingsOf(std::nullopt));
  const std::uint64_t most = EstimatorSet::kKept + 8;
  for (std::uint64_t K = 6; K < 6 + most; ++K) {
    estimators(31, kFrequencies, K, CoefficientForm::kFinite);
  }
  for (std::uint64_t K = 6; K < 6 + most; K += 5) {
    SCOPED_TRACE(K);
    expectTheEstimateOf(estimators(31, kFrequencies, K, CoefficientForm::kFinite), settingsOf(K),
                        kFrequencies);
  }
}

// The species seen in every one of K samples count in S only: f_K is left to
// S by the estimator itself, as a table of K samples leaves it.
TEST(EstimatorSetTest, TheSpeciesOfEverySampleCountInSOnly) {
  EstimatorSet estimators(settingsOf(std::nullopt));
  const std::vector<double> withEvery = {20, 5, 3, 2, 1};  // f_5 of 5 samples
  const std::vector<double> without = {20, 5, 3, 2};
  expectTheEstimateOf(estimators(31, withEvery, 5, CoefficientForm::kFinite), settingsOf(5),
                      without);
  EXPECT_EQ(estimators(31, withEvery, 5, CoefficientForm::kFinite).orders().size(), 4u);
}

}  // namespace
}  // namespace jkspecies
