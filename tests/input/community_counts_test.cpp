#include "input/community_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "input/cell_count.h"

namespace jkspecies {
namespace {

// The histograms of `owners` data sets after `entries` (species, sample,
// count), worked out here with a map of every pair.
std::vector<ClassHistogram> expectedHistograms(
    TableKind kind, const std::vector<std::uint32_t>& ownerOfSample, std::size_t owners,
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, int>>& entries) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> pairs;
  for (const auto& [species, sample, count] : entries) pairs[{species, sample}] += count;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> classes;  // (species, owner)
  for (const auto& [pair, count] : pairs) {
    const std::uint32_t owner = ownerOfSample[pair.second];
    classes[{pair.first, owner}] += kind == TableKind::kAbundance ? count : 1;
  }
  std::vector<ClassHistogram> histograms(owners, ClassHistogram{});
  for (const auto& [key, count] : classes) {
    ++histograms[key.second][classOf(static_cast<std::uint64_t>(count))];
  }
  return histograms;
}

TEST(CountEntriesTest, GiveEachPairOnceWhateverTheOrderAndTheRepeats) {
  struct Case {
    const char* name;
    TableKind kind;
    std::size_t entries;
    std::uint32_t species;
    std::uint32_t samples;
    bool sorted;
  };
  // Past 4096 unsorted entries they are merged while they are added.
  const Case cases[] = {
      {"few, in order", TableKind::kAbundance, 50, 20, 5, true},
      {"few, shuffled", TableKind::kIncidence, 50, 20, 5, false},
      {"many repeats, shuffled", TableKind::kAbundance, 40000, 300, 12, false},
      {"many repeats, shuffled, incidence", TableKind::kIncidence, 40000, 300, 12, false},
      {"many distinct, in order", TableKind::kIncidence, 20000, 5000, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    std::vector<std::tuple<std::uint32_t, std::uint32_t, int>> entries;
    for (std::size_t i = 0; i < c.entries; ++i) {
      entries.emplace_back(random() % c.species, random() % c.samples,
                           1 + static_cast<int>(random() % 6));
    }
    if (c.sorted) std::sort(entries.begin(), entries.end());
    // Two owners: the even and the odd samples.
    std::vector<std::uint32_t> ownerOfSample;
    for (std::uint32_t sample = 0; sample < c.samples; ++sample)
      ownerOfSample.push_back(sample % 2);
    CountEntries counts;
    for (const auto& [species, sample, count] : entries) counts.add(species, sample, count);
    EXPECT_LE(counts.size(), 2 * std::size_t{c.species} * c.samples + 4096);
    SpeciesTallies tallies(c.kind, ownerOfSample, 2);
    counts.tallyInto(tallies);
    const auto expected = expectedHistograms(c.kind, ownerOfSample, 2, entries);
    for (std::size_t owner = 0; owner < 2; ++owner) {
      ClassHistogram histogram = tallies.histogram(owner);
      histogram[0] = 0;  // the species absent are not counted
      EXPECT_EQ(histogram, expected[owner]) << "owner " << owner;
    }
  }
}

TEST(SpeciesTalliesTest, CountsASampleOncePerSpeciesForIncidence) {
  // Samples 0 and 1 in data set 0, sample 2 in data set 1.
  SpeciesTallies incidence(TableKind::kIncidence, {0, 0, 1}, 2);
  SpeciesTallies abundance(TableKind::kAbundance, {0, 0, 1}, 2);
  for (SpeciesTallies* tallies : {&incidence, &abundance}) {
    tallies->add(0, 3);
    tallies->add(0, 4);  // the same sample again
    tallies->add(1, 1);
    tallies->add(2, 50);
    tallies->add(2, 2);
    tallies->endSpecies();
    tallies->add(1, 2);
    tallies->endSpecies();
  }
  ClassHistogram expected{};
  expected[2] = 1;  // samples 0 and 1
  expected[1] = 1;  // sample 1
  EXPECT_EQ(incidence.histogram(0), expected);
  expected = {};
  expected[1] = 1;
  EXPECT_EQ(incidence.histogram(1), expected);
  expected = {};
  expected[8] = 1;  // 3 + 4 + 1
  expected[2] = 1;
  EXPECT_EQ(abundance.histogram(0), expected);
  expected = {};
  expected[kBeyondClasses] = 1;  // 52
  EXPECT_EQ(abundance.histogram(1), expected);
}

TEST(OwnersOfSamplesTest, GroupsInOrderOfFirstAppearance) {
  const std::vector<std::string> names = {"s1", "s2", "s3", "s4"};
  const std::vector<std::string> groups = {"oak", "hay", "oak", ""};
  const SampleOwners grouped = ownersOfSamples(TableKind::kIncidence, names, &groups, "file");
  EXPECT_EQ(grouped.titles, (std::vector<std::string>{"oak", "hay", ""}));
  EXPECT_EQ(grouped.ownerOfSample, (std::vector<std::uint32_t>{0, 1, 0, 2}));
  const SampleOwners each = ownersOfSamples(TableKind::kAbundance, names, nullptr, "file");
  EXPECT_EQ(each.titles, names);
  EXPECT_EQ(each.ownerOfSample, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  const SampleOwners whole = ownersOfSamples(TableKind::kIncidence, names, nullptr, "file");
  EXPECT_EQ(whole.titles, (std::vector<std::string>{"file"}));
  EXPECT_EQ(whole.ownerOfSample, (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

TEST(CountOfValueTest, TakesWholeNumbersOfAtLeastZero) {
  const std::pair<double, int> cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {3.0, 3},
      {50.0, 50},
      {51.0, kMoreThanClasses},
      {1e300, kMoreThanClasses},
      {2.5, kNotACount},
      {-1.0, kNotACount},
      {std::numeric_limits<double>::infinity(), kNotACount},
      {std::numeric_limits<double>::quiet_NaN(), kNotACount},
  };
  for (const auto& [value, count] : cases) EXPECT_EQ(countOfValue(value), count) << value;
}

}  // namespace
}  // namespace jkspecies
