// n and m of a table's data sets: the individuals added exactly, up to
// 2^63, and the samples that hold a species present in at most 10 of the
// data set's, from notes of each species' first samples.
#include "input/richness_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace jkspecies {
namespace {

struct SumCase {
  std::uint64_t total;
  std::uint64_t count;
  std::uint64_t sum;
};

TEST(AddedIndividualsTest, AddsExactlyUpToTwoToTheSixtyThree) {
  constexpr std::uint64_t kMost = kMostIndividuals;
  constexpr auto kAll = static_cast<std::uint64_t>(-1);
  const SumCase cases[] = {
      {0, 0, 0},
      {219, 1, 220},
      {kMost - 1, 1, kMost},
      {kMost - 1, 2, kMost},
      {kMost, 0, kMost},
      {kMost / 2, kMost / 2, kMost},
      {kMost, kMost, kMost},
      {kAll, 1, kMost},
      {1, kAll, kMost},
      {kAll, kAll, kMost},
  };
  for (const SumCase& c : cases) {
    EXPECT_EQ(addedIndividuals(c.total, c.count), c.sum) << c.total << " + " << c.count;
  }
}

TEST(IndividualsOfTest, TheClassesCountTheirIndividualsAndTheRestIsGiven) {
  ClassHistogram histogram{};
  histogram[0] = 40;  // absent: nothing
  histogram[1] = 3;
  histogram[2] = 2;
  histogram[50] = 1;
  histogram[kBeyondClasses] = 2;  // of 51 and 249 individuals
  EXPECT_EQ(individualsOf(histogram, 300), 3 + 4 + 50 + 300u);
  EXPECT_EQ(individualsOf(ClassHistogram{}, 0), 0u);
  histogram[3] = std::uint64_t{1} << 62;
  EXPECT_EQ(individualsOf(histogram, 300), kMostIndividuals);
}

TEST(RichnessOfTablesTest, AbundanceAndIncidenceDataSets) {
  const RichnessData abundance = abundanceRichness(219);
  EXPECT_EQ(abundance.kind, RichnessData::Kind::kAbundance);
  EXPECT_EQ(abundance.individuals, 219.0);
  EXPECT_FALSE(abundance.samples.has_value());
  EXPECT_TRUE(abundance.beyondAbundant);
  // Beyond 2^53 the total rounds to the nearest double.
  EXPECT_EQ(abundanceRichness((std::uint64_t{1} << 53) + 1).individuals, 9007199254740992.0);
  const RichnessData incidence = incidenceRichness(12, 7);
  EXPECT_EQ(incidence.kind, RichnessData::Kind::kIncidence);
  EXPECT_EQ(incidence.samples, 12u);
  EXPECT_EQ(incidence.rareSamples, 7u);
  EXPECT_FALSE(incidence.individuals.has_value());
  EXPECT_TRUE(incidence.beyondAbundant);
}

// The samples of one data set, each a set of species present, and m worked
// out from them directly.
using Samples = std::vector<std::set<std::uint32_t>>;

std::uint64_t modelRareSamples(const Samples& samples, std::uint32_t species) {
  std::vector<int> presences(species, 0);
  for (const auto& sample : samples) {
    for (const std::uint32_t s : sample) ++presences[s];
  }
  std::uint64_t m = 0;
  for (const auto& sample : samples) {
    bool holds = false;
    for (const std::uint32_t s : sample) holds = holds || presences[s] <= kRareClasses;
    m += holds ? 1 : 0;
  }
  return m;
}

// The notes the table reader makes of samples in order: each presence among
// its species' first kRareClasses, its count capped as the reader caps it.
void noteSamples(RareSampleNotes& notes, std::vector<unsigned>& presences, const Samples& samples,
                 std::size_t from, std::size_t to, bool trim) {
  for (std::size_t sample = from; sample < to; ++sample) {
    for (const std::uint32_t s : samples[sample]) {
      if (presences[s] < static_cast<unsigned>(kMoreThanClasses)) ++presences[s];
      if (RareSampleNotes::worthNoting(presences[s])) notes.note(sample - from, s);
    }
    if (trim) {
      notes.trim(
          [&presences](std::uint32_t s) { return RareSampleNotes::worthNoting(presences[s]); });
    }
  }
}

Samples randomSamples(std::mt19937& random, std::uint32_t species) {
  // Each species in nearly every sample, in half of them, or in few.
  std::vector<unsigned> chance(species);
  for (unsigned& c : chance) c = std::vector<unsigned>{1, 4, 20, 100, 500, 950}[random() % 6];
  Samples samples(random() % 250);
  for (auto& sample : samples) {
    for (std::uint32_t s = 0; s < species; ++s) {
      if (random() % 1000 < chance[s]) sample.insert(s);
    }
  }
  return samples;
}

// Read in one pass, and in parts merged in order (each part's counts its
// own, added up), trimmed as they go or not: the notes of the first
// samples of every species rare in the whole are all there.
TEST(RareSampleNotesTest, CountTheSamplesOfTheRareSpeciesReadWholeOrInParts) {
  std::mt19937 random(1009);
  for (int i = 0; i < 300; ++i) {
    const auto species = static_cast<std::uint32_t>(1 + random() % 400);
    const Samples samples = randomSamples(random, species);
    const std::uint64_t expected = modelRareSamples(samples, species);
    const bool trim = i % 3 != 0;
    SCOPED_TRACE(std::to_string(samples.size()) + " samples of " + std::to_string(species) +
                 " species" + (trim ? ", trimmed" : ""));
    std::vector<unsigned> presences(species, 0);
    const auto isRare = [&presences](std::uint32_t s) {
      return RareSampleNotes::worthNoting(presences[s]);
    };
    RareSampleNotes whole;
    noteSamples(whole, presences, samples, 0, samples.size(), trim);
    EXPECT_EQ(whole.rareSamples(isRare), expected);
    if (trim) {
      // Twice the notes of the species still rare at most, and the kFewest.
      EXPECT_LE(whole.size(), std::max<std::size_t>(1024, 20u * species) + species);
    }
    RareSampleNotes merged;
    std::fill(presences.begin(), presences.end(), 0u);
    for (std::size_t from = 0; from < samples.size();) {
      const std::size_t to = std::min(samples.size(), from + 1 + random() % 40);
      RareSampleNotes part;
      std::vector<unsigned> partPresences(species, 0);
      noteSamples(part, partPresences, samples, from, to, trim);
      for (std::uint32_t s = 0; s < species; ++s) {
        presences[s] = std::min(presences[s] + partPresences[s], unsigned{kMoreThanClasses});
      }
      merged.append(part, from, isRare);
      if (trim) merged.trim(isRare);
      from = to;
    }
    EXPECT_EQ(merged.rareSamples(isRare), expected);
  }
}

// Samples past 2^32, whose high bits a note of their own holds, in the notes
// made, appended and trimmed.
TEST(RareSampleNotesTest, SamplesPastTwoToTheThirtyTwo) {
  constexpr std::uint64_t k = std::uint64_t{1} << 32;
  RareSampleNotes notes;
  notes.note(5, 0);
  notes.note(k - 1, 1);
  notes.note(k + 3, 0);
  notes.note(k + 3, 2);
  notes.note(3 * k + 7, 1);
  RareSampleNotes part;
  part.note(0, 2);
  part.note(1, 2);
  part.note(k, 2);
  notes.append(part, 3 * k + 7, [](std::uint32_t) { return true; });  // 3k + 7, 3k + 8, 4k + 7
  const auto all = [](std::uint32_t) { return true; };
  const auto only = [](std::uint32_t kept) {
    return [kept](std::uint32_t species) { return species == kept; };
  };
  EXPECT_EQ(notes.rareSamples(all), 6u);
  EXPECT_EQ(notes.rareSamples(only(2)), 4u);
  EXPECT_EQ(notes.rareSamples(only(1)), 2u);
  // Enough notes of a species no longer rare for a trim to drop them.
  for (std::uint64_t sample = 5 * k; sample < 5 * k + 2000; ++sample) notes.note(sample, 9);
  const auto notNine = [](std::uint32_t species) { return species != 9; };
  notes.trim(notNine);
  EXPECT_LT(notes.size(), 20u);
  EXPECT_EQ(notes.rareSamples(all), 6u);
  EXPECT_EQ(notes.rareSamples(only(2)), 4u);
  notes.note(5 * k + 1, 3);
  EXPECT_EQ(notes.rareSamples(all), 7u);
}

// Species by species, each one's samples together, in any order: the
// samples of each data set that hold a species rare in it.
TEST(RareSpeciesSamplesTest, MarkTheSamplesOfEachDataSetsRareSpecies) {
  std::mt19937 random(4243);
  for (int i = 0; i < 200; ++i) {
    const auto species = static_cast<std::uint32_t>(1 + random() % 60);
    const Samples samples = randomSamples(random, species);
    const auto owners = static_cast<std::uint32_t>(1 + random() % 5);
    std::vector<std::uint32_t> ownerOfSample(samples.size());
    for (std::uint32_t& owner : ownerOfSample)
      owner = static_cast<std::uint32_t>(random() % owners);
    std::vector<std::uint64_t> expected(owners);
    for (std::uint32_t owner = 0; owner < owners; ++owner) {
      Samples own;
      for (std::size_t sample = 0; sample < samples.size(); ++sample) {
        if (ownerOfSample[sample] == owner) own.push_back(samples[sample]);
      }
      expected[owner] = modelRareSamples(own, species);
    }
    RareSpeciesSamples rare(samples.size());
    for (std::uint32_t s = 0; s < species; ++s) {
      std::vector<std::size_t> holding;
      for (std::size_t sample = 0; sample < samples.size(); ++sample) {
        if (samples[sample].count(s) != 0) holding.push_back(sample);
      }
      std::shuffle(holding.begin(), holding.end(), random);
      std::vector<unsigned> presences(owners, 0);
      for (const std::size_t sample : holding) {
        unsigned& p = presences[ownerOfSample[sample]];
        if (p < static_cast<unsigned>(kMoreThanClasses)) ++p;
        rare.present(ownerOfSample[sample], sample, p);
      }
      rare.endSpecies([&presences](std::uint32_t owner) { return presences[owner]; });
    }
    EXPECT_EQ(rare.byOwner(ownerOfSample, owners), expected) << "data set " << i;
  }
}

}  // namespace
}  // namespace jkspecies
