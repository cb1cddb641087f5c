// The frequencies of K samples that the finite form takes: those above its
// orders dropped where they are of classes up to K, kept for the estimate to
// report where they are not.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {
namespace {

struct FrequencyCase {
  std::string name;
  std::uint64_t samples;
  std::vector<double> frequencies;
  std::size_t taken;  // the frequencies kept, from f_1
};

void PrintTo(const FrequencyCase& c, std::ostream* out) { *out << c.name; }

class FiniteSampleFrequenciesTest : public testing::TestWithParam<FrequencyCase> {};

TEST_P(FiniteSampleFrequenciesTest, KeepsTheOrdersOfKSamples) {
  const FrequencyCase& c = GetParam();
  const std::span<const double> taken = finiteSampleFrequencies(c.frequencies, c.samples);
  EXPECT_EQ(taken.data(), c.frequencies.data());  // a view, no copy
  EXPECT_EQ(taken.size(), c.taken);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, FiniteSampleFrequenciesTest,
    testing::Values(FrequencyCase{"FewerThanTheOrders", 6, {10, 5, 3}, 3},
                    FrequencyCase{"AsManyAsTheOrders", 6, {10, 5, 3, 2, 1}, 5},
                    FrequencyCase{"TheSpeciesOfEverySample", 6, {10, 5, 3, 2, 1, 4}, 5},
                    FrequencyCase{"ZerosAboveK", 6, {10, 5, 3, 2, 1, 4, 0, 0}, 5},
                    FrequencyCase{"ANonzeroClassAboveK", 6, {10, 5, 3, 2, 1, 4, 0, 1}, 8},
                    FrequencyCase{"NotFiniteAboveTheOrders", 6, {10, 5, 3, 2, 1, kNaN}, 6},
                    FrequencyCase{"TwoSamples", 2, {10, 5}, 1},
                    FrequencyCase{"OneSample", 1, {10}, 0}, FrequencyCase{"NoSample", 0, {10}, 1},
                    FrequencyCase{"NoSampleNoSpecies", 0, {0, 0}, 0},
                    FrequencyCase{"FiftyOrdersOfManySamples", 1000, std::vector<double>(50, 1.0),
                                  50},
                    FrequencyCase{"FiftyOneSamples", 51, std::vector<double>(51, 1.0), 50},
                    FrequencyCase{"NoFrequencies", 6, {}, 0}));

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The species of every sample count in S only: the estimate of the frequencies
// taken is that of f_1 .. f_K-1, bit for bit.
TEST(FiniteSampleFrequenciesTest, TheSpeciesOfEverySampleChangeNoEstimate) {
  Settings settings;
  settings.samples = 6;
  const std::vector<double> withEvery = {10, 5, 3, 2, 1, 4};
  const std::vector<double> withoutEvery = {10, 5, 3, 2, 1};
  const Estimate taken = estimate(31, finiteSampleFrequencies(withEvery, 6), settings);
  const Estimate expected = estimate(31, withoutEvery, settings);
  ASSERT_EQ(taken.status, "ok");
  ASSERT_EQ(taken.orders().size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(bits(taken.orders()[k].estimate), bits(expected.orders()[k].estimate));
    EXPECT_EQ(bits(taken.orders()[k].p), bits(expected.orders()[k].p));
  }
  EXPECT_EQ(bits(taken.estimate), bits(expected.estimate));
  EXPECT_EQ(bits(taken.interval.upper), bits(expected.interval.upper));
  // Given whole, the estimate takes them so itself.
  EXPECT_EQ(bits(estimate(31, withEvery, settings).estimate), bits(expected.estimate));
}

TEST(FiniteSampleFrequenciesTest, WhatIsKeptTheEstimateReports) {
  Settings settings;
  settings.samples = 6;
  const std::vector<double> aboveK = {10, 5, 3, 2, 1, 4, 1};
  EXPECT_EQ(estimate(31, finiteSampleFrequencies(aboveK, 6), settings).status, "DS-04");
  const std::vector<double> notFinite = {10, 5, 3, 2, 1, kNaN};
  EXPECT_EQ(estimate(31, finiteSampleFrequencies(notFinite, 6), settings).status, "DS-02");
}

}  // namespace
}  // namespace jkspecies
