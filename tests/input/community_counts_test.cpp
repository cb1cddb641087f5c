/*
 * Checks the tallies of species per data set against totals worked out a second, slower way.
 * Random entries go both into CountEntries, whose tallyInto hands them on to SpeciesTallies, and
 * into expectedTallies, which keeps a map of every pair; the histograms and richness counts must
 * then agree for each owner. An owner is the index of a data set, and the vector ownerOfSample
 * ties samples to owners throughout. The smaller tests feed SpeciesTallies by hand, one species at
 * a time with endSpecies after each, and check how samples are given owners and which doubles are
 * counts.
 */
#include "input/community_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "input/cell_count.h"

namespace jkspecies {
namespace {

using Entries = std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint64_t>>;

// The histograms of `owners` data sets after `entries` (species, sample,
// count), worked out here with a map of every pair; and n (abundance) or m
// (incidence) of each.
struct ExpectedTallies {
  // Both vectors are indexed by owner; a histogram holds, at each class, the number of species
  // whose total in that data set falls there.
  std::vector<ClassHistogram> histograms;
  std::vector<std::uint64_t> richnessCounts;
};

ExpectedTallies expectedTallies(TableKind kind, const std::vector<std::uint32_t>& ownerOfSample,
                                std::size_t owners, const Entries& entries) {
  // Repeats of a pair are summed before anything else looks at them, since incidence must see a
  // sample once per species. A long double holds 2^40 plus small counts exactly, where 32 bits
  // would wrap.
  std::map<std::pair<std::uint32_t, std::uint32_t>, long double> pairs;
  for (const auto& [species, sample, count] : entries) {
    pairs[{species, sample}] += static_cast<long double>(count);
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, long double> classes;  // (species, owner)
  ExpectedTallies expected{std::vector<ClassHistogram>(owners, ClassHistogram{}),
                           std::vector<std::uint64_t>(owners, 0)};
  std::vector<long double> individuals(owners, 0);
  for (const auto& [pair, count] : pairs) {
    const std::uint32_t owner = ownerOfSample[pair.second];
    // With counts 3 and 4 of one species in sample 0 and 1 in sample 1, both of one owner,
    // abundance gives 3 + 4 + 1 = 8 and incidence gives 2, one for each distinct pair.
    classes[{pair.first, owner}] += kind == TableKind::kAbundance ? count : 1;
    individuals[owner] += count;
  }
  for (const auto& [key, count] : classes) {
    // The cap keeps the cast within range and changes no class, as a million is already far beyond
    // the last one.
    ++expected.histograms[key.second][classOf(static_cast<std::uint64_t>(std::min(count, 1e6L)))];
  }
  if (kind == TableKind::kAbundance) {
    for (std::size_t owner = 0; owner < owners; ++owner) {
      expected.richnessCounts[owner] = static_cast<std::uint64_t>(individuals[owner]);
    }
    return expected;
  }
  std::set<std::uint32_t> holding;  // the samples of a rare species
  // A second pass over the pairs, because a species is known to be rare in a data set only once
  // all its samples there have been added up. The set keeps a sample that holds several rare
  // species from being counted more than once.
  for (const auto& [pair, count] : pairs) {
    if (classes[{pair.first, ownerOfSample[pair.second]}] <= kRareClasses)
      holding.insert(pair.second);
  }
  for (const std::uint32_t sample : holding) ++expected.richnessCounts[ownerOfSample[sample]];
  return expected;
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
    // Seeded anew for each case, so a failure can be repeated, and the two shuffled cases of 40000
    // draw the same entries for both kinds of table.
    std::mt19937 random(7);
    Entries entries;
    for (std::size_t i = 0; i < c.entries; ++i) {
      // Now and then a count that a pair's 32 bits cannot hold, alone or
      // added to another.
      const auto size = random() % 500;
      // 2^40 is too large for 32 bits by itself, while 4294967000 fits with 295 to spare and
      // passes the limit when the same pair gets another such count.
      const std::uint64_t count = size == 0   ? std::uint64_t{1} << 40
                                  : size == 1 ? 4294967000u
                                              : 1 + random() % 6;
      entries.emplace_back(random() % c.species, random() % c.samples, count);
    }
    // Tuples sort by species, then by sample, so repeats of a pair become neighbours.
    if (c.sorted) std::sort(entries.begin(), entries.end());
    // Two owners: the even and the odd samples.
    std::vector<std::uint32_t> ownerOfSample;
    for (std::uint32_t sample = 0; sample < c.samples; ++sample)
      ownerOfSample.push_back(sample % 2);
    CountEntries counts;
    for (const auto& [species, sample, count] : entries) counts.add(species, sample, count);
    // The bound bites where repeats are many: 300 species by 12 samples allow 2 * 3600 + 4096 =
    // 11296 entries, so the 40000 added cannot all have been kept.
    EXPECT_LE(counts.size(), 2 * std::size_t{c.species} * c.samples + 4096);
    SpeciesTallies tallies(c.kind, ownerOfSample, 2);
    counts.tallyInto(tallies);
    const ExpectedTallies expected = expectedTallies(c.kind, ownerOfSample, 2, entries);
    for (std::size_t owner = 0; owner < 2; ++owner) {
      ClassHistogram histogram = tallies.histogram(owner);
      histogram[0] = 0;  // the species absent are not counted
      EXPECT_EQ(histogram, expected.histograms[owner]) << "owner " << owner;
      EXPECT_EQ(tallies.richnessCount(owner), expected.richnessCounts[owner]) << "owner " << owner;
    }
  }
}

// The same calls go to both kinds, so the differences in the histograms come from the kind alone.
// Class 0 is compared too: the second species is absent from data set 1 and must leave no trace
// there.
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

// An empty group name is a group like the others, with its own data set. Without groups the kind
// decides: abundance makes each sample a data set under its own name, incidence puts them all in
// one that takes the title passed last.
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

// Negative zero counts as 0 although its sign is set, and 1e300 is whole and so a count past the
// classes, while infinity and NaN are none.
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
