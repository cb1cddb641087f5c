/*
 * Turns the counts of a table into one data set per owner, an owner being a sample, a group of
 * samples or the whole table. CountEntries takes counts in any order, then sorts and merges them
 * so that tallyInto() hands SpeciesTallies each species in one run. SpeciesTallies keeps tallies
 * for one open species at a time, so all add() calls for a species must precede its endSpecies().
 * CommunityDataSets::next() reads the results and needs every species ended by then.
 */
#include "input/community_counts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "input/cell_count.h"

namespace jkspecies {

// Numbers names from 0 in order of first appearance; a name seen before gets its first number
// back.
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
  if (amounts_) {
    individuals_.assign(owners, 0);
  } else {
    lastSpecies_.assign(ownerOfSample_.size(), kNoSpecies);
    rare_.emplace(ownerOfSample_.size());
  }
}

// The amount must be at least 1: a tally of 0 marks an owner not yet in touched_, and endSpecies()
// subtracts 1 from the tally to index the histogram.
void SpeciesTallies::add(std::uint32_t sample, std::uint64_t amount) {
  const std::uint32_t owner = ownerOfSample_[sample];
  std::uint8_t& tally = tallies_[owner];
  if (tally == 0) touched_.push_back(owner);
  if (amounts_) {
    // The sum is capped as an int before it is narrowed. Pooled counts of 2 and 3 give a tally of
    // 5.
    tally = static_cast<std::uint8_t>(std::min(tally + countOfAmount(amount), kMoreThanClasses));
    individuals_[owner] = addedIndividuals(individuals_[owner], amount);
    return;
  }
  // A sample listed twice for one species counts as one presence. Since endSpecies() advances
  // species_, these marks need no clearing between species.
  if (lastSpecies_[sample] == species_) return;
  lastSpecies_[sample] = species_;
  tally = static_cast<std::uint8_t>(std::min(tally + 1, kMoreThanClasses));
  rare_->present(owner, sample, tally);
}

void SpeciesTallies::endSpecies() {
  // This must run before the loop below, which sets the tallies it reads back to 0.
  if (rare_) rare_->endSpecies([this](std::uint32_t owner) { return unsigned{tallies_[owner]}; });
  for (const std::uint32_t owner : touched_) {
    // Class 1 sits at element 0, so a tally of 5 goes to element 4; histogram() shifts it back to
    // 5.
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

void SpeciesTallies::addIndividuals(std::uint32_t sample, std::uint64_t amount) {
  if (!amounts_) return;
  std::uint64_t& individuals = individuals_[ownerOfSample_[sample]];
  individuals = addedIndividuals(individuals, amount);
}

// For incidence the first call works out the value of all owners and keeps it, so call this only
// after the last endSpecies().
std::uint64_t SpeciesTallies::richnessCount(std::size_t owner) {
  if (amounts_) return individuals_[owner];
  if (rareSamples_.empty()) rareSamples_ = rare_->byOwner(ownerOfSample_, histograms_.size());
  return rareSamples_[owner];
}

void CountEntries::addTo(Entry& entry, std::uint64_t amount) {
  // Capping the amount at 2^63 keeps this 64-bit sum from wrapping, as the held part has only 32
  // bits.
  const std::uint64_t sum = std::uint64_t{entry.amount} + std::min(amount, kMostIndividuals);
  entry.amount = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, kMostHeld));
  // With kMostHeld - 1 held, adding 5 leaves kMostHeld in the entry and 4 here. The species is not
  // kept, because tallyInto() adds the excess to individuals only.
  if (sum > kMostHeld) excess_.push_back({entry.sample, sum - kMostHeld});
}

void CountEntries::add(std::uint32_t species, std::uint32_t sample, std::uint64_t amount) {
  Entry entry{species, sample, 0};
  if (!entries_.empty()) {
    Entry& last = entries_.back();
    if (last.species == species && last.sample == sample) {
      addTo(last, amount);
      return;
    }
    // The equal pair was handled above, so this catches an entry that belongs earlier, including a
    // repeat of an older pair.
    if (!before(last, entry)) inOrder_ = false;
  }
  addTo(entry, amount);
  // Entries in order hold each pair once already; the others are merged
  // whenever they have doubled, which keeps them below twice the distinct
  // pairs (and the growth of the array) at a cost of O(log n) a pair.
  constexpr std::size_t kFewest = 4096;
  // With 5000 entries left by the last merge, the next one comes at 10000.
  if (!inOrder_ && entries_.size() >= std::max(kFewest, 2 * compacted_)) {
    compact();
    // The merge has put the old entries in order, but the new one may still belong among them.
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
  // Merging is done in place: kept never passes at, so no entry is overwritten before it is read.
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    if (kept > 0 && first[kept - 1].species == first[at].species &&
        first[kept - 1].sample == first[at].sample) {
      addTo(first[kept - 1], first[at].amount);
    } else {
      first[kept++] = first[at];
    }
  }
  entries_.truncate(kept);
  entries_.shrinkToFit();
  compacted_ = kept;
  inOrder_ = true;
}

// Needs the species in sorted runs, since a species that came back after its endSpecies() would be
// counted twice. Leaves the entries empty.
void CountEntries::tallyInto(SpeciesTallies& tallies) {
  if (!inOrder_) compact();
  bool any = false;
  std::uint32_t species = 0;
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    const Entry& entry = entries_[at];
    if (any && entry.species != species) tallies.endSpecies();
    any = true;
    species = entry.species;
    tallies.add(entry.sample, entry.amount);
  }
  if (any) tallies.endSpecies();
  // The classes are settled by now; this only completes the individuals of abundance data, and
  // incidence ignores it.
  for (const Excess& excess : excess_) tallies.addIndividuals(excess.sample, excess.amount);
  entries_ = GrowingArray<Entry>();
  excess_ = {};
  compacted_ = 0;
}

// Groups "gut", "soil", "gut" give owners 0, 1, 0 and two titles. Without groups, abundance
// samples that share a name stay separate owners, and incidence has one owner even with no
// samples.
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

// samples_ must be initialised before tallies_, which moves ownerOfSample away, and titles_ before
// both, which use its size. Members are initialised in the order the class declares them, so keep
// that order there.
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
                       incidenceForm_, tallies_.richnessCount(owner));
  return true;
}

// richnessCount is the number of individuals for abundance, and for incidence the count
// SpeciesTallies takes from rare_.
void fillCommunityDataSet(DataSet& dataSet, std::string_view title, const ClassHistogram& histogram,
                          TableKind kind, std::uint64_t samples, CoefficientForm form,
                          std::uint64_t richnessCount) {
  setTitle(dataSet, title);
  if (kind == TableKind::kAbundance) {
    setFrequencies(dataSet, abundanceFrequencies(histogram));
    dataSet.richness = abundanceRichness(richnessCount);
    return;
  }
  setFrequencies(dataSet, incidenceFrequencies(histogram, samples, form));
  dataSet.samples = samples;
  dataSet.form = form;
  dataSet.richness = incidenceRichness(samples, richnessCount);
}

int countOfValue(double value) {
  // NaN fails the first test, infinity the second.
  if (!(value >= 0.0) || std::isinf(value) || value != std::floor(value)) return kNotACount;
  // The cap comes before the cast, as converting a double too large for int is undefined.
  return value >= kMoreThanClasses ? kMoreThanClasses : static_cast<int>(value);
}

// The value must already have passed countOfValue(): a negative number or NaN would reach the
// cast, where the result is undefined.
std::uint64_t amountOfValue(double value) {
  constexpr auto kMost = static_cast<double>(kMostIndividuals);
  return value >= kMost ? kMostIndividuals : static_cast<std::uint64_t>(value);
}

}  // namespace jkspecies
