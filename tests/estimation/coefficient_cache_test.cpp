// The cache of the finite form's tables: one table per number of samples
// while it is in use, the most recently used kept, and safe from any number
// of threads at once.
#include "estimation/coefficient_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "estimation/finite_sample_coefficients.h"

namespace jkspecies {
namespace {

CoefficientTables builtAfresh(std::uint64_t samples) {
  CoefficientTables tables;
  fillFiniteSampleCoefficients(samples, tables.coefficients);
  fillFromCoefficients(tables);
  return tables;
}

bool sameTables(const CoefficientTables& a, const CoefficientTables& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CoefficientCacheTest, OneTableForEachNumberOfSamples) {
  const auto twelve = finiteSampleTables(12);
  const auto again = finiteSampleTables(12);
  const auto thirteen = finiteSampleTables(13);
  EXPECT_EQ(twelve.get(), again.get());
  EXPECT_NE(twelve.get(), thirteen.get());
  EXPECT_TRUE(sameTables(*twelve, builtAfresh(12)));
  EXPECT_TRUE(sameTables(*thirteen, builtAfresh(13)));
  EXPECT_EQ(twelve->coefficients(1, 1), 23.0 / 12.0);  // one division, correctly rounded
}

TEST(CoefficientCacheTest, KeepsTheMostRecentlyUsed) {
  const std::uint64_t kept = 1000;
  const std::uint64_t dropped = 1001;
  const auto first = finiteSampleTables(kept);
  const auto other = finiteSampleTables(dropped);
  // As many other numbers as the cache holds, `kept` used after each.
  for (std::uint64_t K = 2000; K < 2000 + kCachedSampleTables; ++K) {
    finiteSampleTables(K);
    EXPECT_EQ(finiteSampleTables(kept).get(), first.get()) << K;
  }
  // `dropped` was built again; the table held here lives on as it was.
  const auto rebuilt = finiteSampleTables(dropped);
  EXPECT_NE(rebuilt.get(), other.get());
  EXPECT_TRUE(sameTables(*rebuilt, *other));
}

TEST(CoefficientCacheTest, ThreadsShareItSafely) {
  // More numbers than the cache holds, so that the threads build, find and
  // drop tables at once.
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t K = 2; numbers.size() < kCachedSampleTables + 8; K += 7) numbers.push_back(K);
  std::vector<CoefficientTables> expected;
  expected.reserve(numbers.size());
  for (const std::uint64_t K : numbers) expected.push_back(builtAfresh(K));
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < mismatches.size(); ++thread) {
    threads.emplace_back([&, thread] {
      std::mt19937 random(static_cast<unsigned>(thread));
      for (int n = 0; n < 150; ++n) {
        const std::size_t which = random() % numbers.size();
        const auto tables = finiteSampleTables(numbers[which]);
        if (!sameTables(*tables, expected[which])) ++mismatches[thread];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace jkspecies
