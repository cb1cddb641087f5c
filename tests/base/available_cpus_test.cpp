/*
 * Checks that a CPU quota becomes a whole processor count, from cgroup text and from plain
 * numbers, and that the count for this process stays within its affinity mask. The quota tests use
 * fixed input; the last one depends on the machine, so it asserts bounds only.
 */
#include "base/available_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string_view>

namespace jkspecies {
namespace {

struct QuotaCase {
  std::string_view cpuMax;
  std::optional<std::size_t> cpus;
};

TEST(AvailableCpusTest, ReadsTheQuotaOfACgroupV2CpuMaxFile) {
  // Quota over period, rounded up: 150000 / 100000 gives 2, and 1 / 100000 still gives 1.
  const QuotaCase cases[] = {
      {"max 100000\n", std::nullopt}, {"100000 100000\n", 1},       {"150000 100000\n", 2},
      {"200000 100000", 2},           {"50000 100000\n", 1},        {"1 100000\n", 1},
      {"1500000 100000\n", 15},       {"", std::nullopt},           {"garbage", std::nullopt},
      {"-1 100000\n", std::nullopt},  {"100000 0\n", std::nullopt}, {"12x 100000\n", std::nullopt},
  };
  for (const QuotaCase& c : cases) {
    EXPECT_EQ(cpusOfQuotaText(c.cpuMax), c.cpus) << '"' << c.cpuMax << '"';
  }
}

TEST(AvailableCpusTest, ReadsTheQuotaOfCgroupV1) {
  EXPECT_EQ(cpusOfQuota(-1, 100000), std::nullopt);
  EXPECT_EQ(cpusOfQuota(250000, 100000), 3);
  EXPECT_EQ(cpusOfQuota(100000, 100000), 1);
}

TEST(AvailableCpusTest, IsAtLeastOneAndAtMostTheAffinityMask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const std::size_t cpus = availableCpus();
  EXPECT_GE(cpus, 1u);
  EXPECT_LE(cpus, static_cast<std::size_t>(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace jkspecies
