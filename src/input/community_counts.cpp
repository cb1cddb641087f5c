#include "input/community_counts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "input/cell_count.h"

namespace jkspecies {

std::size_t NameIndex::indexOf(std::string_view name) {
  // Tables often come sorted: the name of the row before first.
  if (last_ < names_.size() && names_[last_] == name) return last_;
  const auto found = indices_.find(name);
  if (found != indices_.end()) return last_ = found->second;
  last_ = names_.size();
  names_.emplace_back(name);
  indices_.emplace(names_.back(), last_);
  return last_;
}

SpeciesTallies::SpeciesTallies(TableKind kind, std::vector<std::uint32_t> ownerOfSample,
                               std::size_t owners)
    : amounts_(kind == TableKind::kAbundance),
      ownerOfSample_(std::move(ownerOfSample)),
      tallies_(owners, 0),
      histograms_(owners, std::array<std::uint32_t, kBeyondClasses>{}) {
  if (!amounts_) lastSpecies_.assign(ownerOfSample_.size(), kNoSpecies);
}

void SpeciesTallies::add(std::uint32_t sample, int count) {
  const std::uint32_t owner = ownerOfSample_[sample];
  std::uint8_t& tally = tallies_[owner];
  if (tally == 0) touched_.push_back(owner);
  if (amounts_) {
    tally = static_cast<std::uint8_t>(std::min(tally + count, kMoreThanClasses));
    return;
  }
  if (lastSpecies_[sample] == species_) return;
  lastSpecies_[sample] = species_;
  tally = static_cast<std::uint8_t>(std::min(tally + 1, kMoreThanClasses));
}

void SpeciesTallies::endSpecies() {
  for (const std::uint32_t owner : touched_) {
    ++histograms_[owner][tallies_[owner] - 1];
    tallies_[owner] = 0;
  }
  touched_.clear();
  ++species_;
}

ClassHistogram SpeciesTallies::histogram(std::size_t owner) const {
  ClassHistogram histogram{};
  std::copy(histograms_[owner].begin(), histograms_[owner].end(), histogram.begin() + 1);
  return histogram;
}

void CountEntries::add(std::uint32_t species, std::uint32_t sample, int count) {
  const Entry entry{species, sample, static_cast<std::uint8_t>(count)};
  if (!entries_.empty()) {
    Entry& last = entries_.back();
    if (last.species == species && last.sample == sample) {
      last.count = static_cast<std::uint8_t>(std::min(last.count + count, kMoreThanClasses));
      return;
    }
    if (!before(last, entry)) inOrder_ = false;
  }
  // Entries in order hold each pair once already; the others are merged
  // whenever they have doubled, which keeps them below twice the distinct
  // pairs (and the growth of the array) at a cost of O(log n) a pair.
  constexpr std::size_t kFewest = 4096;
  if (!inOrder_ && entries_.size() >= std::max(kFewest, 2 * compacted_)) {
    compact();
    inOrder_ = entries_.empty() || before(entries_.back(), entry);
  }
  entries_.push_back(entry);
}

void CountEntries::compact() {
  Entry* const first = entries_.data();
  Entry* const last = first + entries_.size();
  std::sort(first, last, before);
  // std::sort is not stable, but the pairs it puts side by side are merged
  // by addition, in any order.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    if (kept > 0 && first[kept - 1].species == first[at].species &&
        first[kept - 1].sample == first[at].sample) {
      first[kept - 1].count = static_cast<std::uint8_t>(
          std::min(first[kept - 1].count + first[at].count, kMoreThanClasses));
    } else {
      first[kept++] = first[at];
    }
  }
  entries_.truncate(kept);
  entries_.shrinkToFit();
  compacted_ = kept;
  inOrder_ = true;
}

void CountEntries::tallyInto(SpeciesTallies& tallies) {
  if (!inOrder_) compact();
  bool any = false;
  std::uint32_t species = 0;
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    const Entry& entry = entries_[at];
    if (any && entry.species != species) tallies.endSpecies();
    any = true;
    species = entry.species;
    tallies.add(entry.sample, entry.count);
  }
  if (any) tallies.endSpecies();
  entries_ = GrowingArray<Entry>();
  compacted_ = 0;
}

SampleOwners ownersOfSamples(TableKind kind, std::vector<std::string> sampleNames,
                             const std::vector<std::string>* groupOfSample,
                             const std::string& tableTitle) {
  SampleOwners owners;
  const std::size_t samples = sampleNames.size();
  if (groupOfSample != nullptr) {
    NameIndex groups;
    owners.ownerOfSample.reserve(samples);
    for (const std::string& group : *groupOfSample) {
      owners.ownerOfSample.push_back(static_cast<std::uint32_t>(groups.indexOf(group)));
    }
    for (std::size_t group = 0; group < groups.size(); ++group) {
      owners.titles.push_back(groups[group]);
    }
  } else if (kind == TableKind::kAbundance) {
    owners.titles = std::move(sampleNames);
    owners.ownerOfSample.resize(samples);
    for (std::size_t sample = 0; sample < samples; ++sample) {
      owners.ownerOfSample[sample] = static_cast<std::uint32_t>(sample);
    }
  } else {
    owners.titles.push_back(tableTitle);
    owners.ownerOfSample.assign(samples, 0);
  }
  return owners;
}

namespace {

std::vector<std::uint64_t> samplesByOwner(std::size_t owners,
                                          const std::vector<std::uint32_t>& ownerOfSample) {
  std::vector<std::uint64_t> samples(owners, 0);
  for (const std::uint32_t owner : ownerOfSample) ++samples[owner];
  return samples;
}

}  // namespace

CommunityDataSets::CommunityDataSets(TableKind kind, CoefficientForm incidenceForm,
                                     SampleOwners owners)
    : kind_(kind),
      incidenceForm_(incidenceForm),
      titles_(std::move(owners.titles)),
      samples_(samplesByOwner(titles_.size(), owners.ownerOfSample)),
      tallies_(kind, std::move(owners.ownerOfSample), titles_.size()) {}

bool CommunityDataSets::next(DataSet& dataSet) {
  if (taken_ == titles_.size()) return false;
  const std::size_t owner = taken_++;
  fillCommunityDataSet(dataSet, titles_[owner], tallies_.histogram(owner), kind_, samples_[owner],
                       incidenceForm_);
  return true;
}

void fillCommunityDataSet(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                          TableKind kind, std::uint64_t samples, CoefficientForm form) {
  setTitle(dataSet, title);
  if (kind == TableKind::kAbundance) {
    setFrequencies(dataSet, abundanceFrequencies(histogram));
    return;
  }
  setFrequencies(dataSet, incidenceFrequencies(histogram, samples, form));
  dataSet.samples = samples;
  dataSet.form = form;
}

int countOfValue(double value) {
  // NaN fails the first test, infinity the second.
  if (!(value >= 0.0) || std::isinf(value) || value != std::floor(value)) return kNotACount;
  return value >= kMoreThanClasses ? kMoreThanClasses : static_cast<int>(value);
}

}  // namespace jkspecies
