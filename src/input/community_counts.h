// The counts of a community table held sparsely, for the tables that name
// each (species, sample) pair rather than lay them out in a grid: BIOM
// files and long tables. Whatever their order, their counts end as one
// histogram per data set, by the same rules as a table's grid: a species'
// class is its number of samples in the data set (incidence) or its
// individuals added over them (abundance), counted up to kMoreThanClasses.
// Chao's estimator and ACE take each data set's individuals (abundance) or
// its samples that hold a rare species (incidence) besides, counted by
// richness_counts.h's rules. Memory grows with the pairs that hold a count,
// the names, and the data sets' histograms, never with samples x species.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/data_set.h"
#include "input/growing_array.h"
#include "input/richness_counts.h"
#include "input/table_source.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

// Names in order of first appearance, each with its index: the samples,
// species and groups of a table.
class NameIndex {
 public:
  // The index of `name`, a new one (size() before the call) for a name not
  // seen before.
  std::size_t indexOf(std::string_view name);
  std::size_t size() const { return names_.size(); }
  const std::string& operator[](std::size_t index) const { return names_[index]; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> indices_;
  std::size_t last_ = 0;
};

// The class histograms of the data sets (owners) of a table read species by
// species: each sample belongs to one data set, and each species' counts in
// its samples make its class in their data sets. For abundance, the
// individuals of each data set too; for incidence, its samples that hold a
// species of a rare class in it.
class SpeciesTallies {
 public:
  // `ownerOfSample[s]` is the data set of sample s, below `owners`.
  SpeciesTallies(TableKind kind, std::vector<std::uint32_t> ownerOfSample, std::size_t owners);

  // The current species has `amount` (at least 1, at most
  // kMostIndividuals) in `sample`. A sample given twice for one species adds
  // its counts (abundance) or is present once (incidence).
  void add(std::uint32_t sample, std::uint64_t amount);
  // Abundance: `amount` more individuals in `sample`, of a species added
  // before (what its count could not hold); nothing for incidence.
  void addIndividuals(std::uint32_t sample, std::uint64_t amount);
  // The current species has had all its samples; the next add() is of
  // another one.
  void endSpecies();

  ClassHistogram histogram(std::size_t owner) const;

  // Once every species has ended: n of the data set (abundance), or m
  // (incidence).
  std::uint64_t richnessCount(std::size_t owner);

 private:
  static constexpr std::uint32_t kNoSpecies = static_cast<std::uint32_t>(-1);

  bool amounts_;
  std::vector<std::uint32_t> ownerOfSample_;
  // Incidence: the species that last counted each sample, so that a sample
  // given twice counts once.
  std::vector<std::uint32_t> lastSpecies_;
  std::uint32_t species_ = 0;
  std::vector<std::uint8_t> tallies_;   // by owner, of the current species
  std::vector<std::uint32_t> touched_;  // the owners whose tally is not 0
  // By owner, the species of each class from 1: 208 bytes a data set, where
  // a list of the classes that occur would cost a walk along it for every
  // species of every sample.
  std::vector<std::array<std::uint32_t, kBeyondClasses>> histograms_;
  std::vector<std::uint64_t> individuals_;  // by owner (abundance)
  std::optional<RareSpeciesSamples> rare_;  // incidence
  std::vector<std::uint64_t> rareSamples_;  // by owner, once asked for (incidence)
};

// (species, sample, count) entries in any order, the counts of a pair given
// more than once added. They are sorted and merged whenever they have
// doubled since the last time, unless they came in order, so that they take
// memory in proportion to the distinct pairs. A pair's count is held exactly
// up to 2^32 - 1; the individuals beyond, which only its sample's total
// takes, are kept apart.
class CountEntries {
 public:
  // Adds `amount` (1 .. kMostIndividuals) of `species` in `sample`.
  void add(std::uint32_t species, std::uint32_t sample, std::uint64_t amount);
  // Hands every pair to `tallies`, species by species. The entries are gone
  // after it.
  void tallyInto(SpeciesTallies& tallies);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint32_t species;
    std::uint32_t sample;
    std::uint32_t amount;
  };
  struct Excess {
    std::uint32_t sample;
    std::uint64_t amount;
  };
  static constexpr std::uint32_t kMostHeld = static_cast<std::uint32_t>(-1);
  static bool before(const Entry& a, const Entry& b) {
    return a.species != b.species ? a.species < b.species : a.sample < b.sample;
  }
  // Sorts the entries and merges each pair's into one.
  void compact();
  // `amount` added to the count of `entry`, what it cannot hold kept apart.
  void addTo(Entry& entry, std::uint64_t amount);

  GrowingArray<Entry> entries_;
  std::vector<Excess> excess_;
  bool inOrder_ = true;  // every entry after the one before it
  std::size_t compacted_ = 0;
};

// Which data set each sample belongs to, and the data sets' titles.
struct SampleOwners {
  std::vector<std::string> titles;           // by data set, in order
  std::vector<std::uint32_t> ownerOfSample;  // by sample
};

// The data sets of a table of samples named `sampleNames`: with groups
// (`groupOfSample`, the group of each sample), one per group in order of
// first appearance, titled with it; without, one per sample titled with its
// name (abundance), or all of them in one titled `tableTitle` (incidence).
SampleOwners ownersOfSamples(TableKind kind, std::vector<std::string> sampleNames,
                             const std::vector<std::string>* groupOfSample,
                             const std::string& tableTitle);

// The data sets of a table read species by species into tallies(), handed
// out in order once the last species has been tallied.
class CommunityDataSets {
 public:
  CommunityDataSets(TableKind kind, CoefficientForm incidenceForm, SampleOwners owners);

  SpeciesTallies& tallies() { return tallies_; }

  // Fills `dataSet` with the next data set; false after the last.
  bool next(DataSet& dataSet);

 private:
  TableKind kind_;
  CoefficientForm incidenceForm_;
  std::vector<std::string> titles_;
  std::vector<std::uint64_t> samples_;  // by data set
  SpeciesTallies tallies_;
  std::size_t taken_ = 0;
};

// The data set of `histogram`: titled `title`, with S, t and the frequencies
// of an abundance data set of `richnessCount` (n) individuals, or of an
// incidence data set of `samples` samples, `richnessCount` (m) of which hold
// a rare species, whose t counts the orders of `form`.
void fillCommunityDataSet(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                          TableKind kind, std::uint64_t samples, CoefficientForm form,
                          std::uint64_t richnessCount);

// A table's count of kMoreThanClasses at most, from `value`: a whole number
// of at least 0, or -1 for any other (a fraction, a negative number, NaN or
// infinity).
int countOfValue(double value);
// Its amount, for such a count: the whole number, at most kMostIndividuals.
std::uint64_t amountOfValue(double value);

}  // namespace jkspecies
