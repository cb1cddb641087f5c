// What a table tells Chao's estimator and ACE/ICE of each of its data sets
// beyond S and the frequencies (RichnessData, jkspecies.h): for abundance, n,
// the individuals of all its species, the exact total of its counts (those
// above kMaxClasses too, which the histograms hold only as beyond the
// classes); for incidence, m, the samples of the data set that hold at least
// one species present in at most kRareClasses of them. Every reader of
// tables counts them here, whatever order its counts come in, exactly and in
// memory that stays bounded: of each species, at most the first
// kRareClasses samples it is present in are kept, and only while it is
// present in no more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "input/cell_count.h"
#include "input/growing_array.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

// `total` and `count` added, at most kMostIndividuals (cell_count.h: a total
// above it is taken as 2^63, where A = (n - 1) / n is 1), for any two values.
constexpr std::uint64_t addedIndividuals(std::uint64_t total, std::uint64_t count) {
  return count >= kMostIndividuals - std::min(total, kMostIndividuals) ? kMostIndividuals
                                                                       : total + count;
}

// n of the species of `histogram` of classes 1 .. kMaxClasses (each species
// of class i of i individuals), and `beyond`, the individuals of those beyond
// them (element kBeyondClasses, whose own counts the histogram does not hold).
std::uint64_t individualsOf(const ClassHistogram& histogram, std::uint64_t beyond);

// What the estimators take of an abundance data set of `individuals` (n):
// its species beyond the classes are of more than kMaxClasses individuals,
// none rare.
RichnessData abundanceRichness(std::uint64_t individuals);

// Of an incidence data set of `samples` (K), `rareSamples` (m) of which hold
// a species of a rare class; its species beyond t = kMaxClasses are in more
// samples, none rare.
RichnessData incidenceRichness(std::uint64_t samples, std::uint64_t rareSamples);

// m of one data set whose samples come one after another, as the rows of a
// table do, a sample's species all before the next sample's: each species'
// presences among its first kRareClasses are noted, as (sample, species).
// The notes of a species present in more samples are of no use; they are
// dropped whenever the notes have doubled since the last time, so that they
// stay below twice kRareClasses notes a species still rare (and a few
// thousand). A note takes 8 bytes: the low 32 bits of its sample, the high
// ones in a note of their own wherever they change.
class RareSampleNotes {
 public:
  // Whether the `presences`-th sample a species is present in (counted from
  // 1, where the species' count is kept as the table reader keeps it, capped
  // above kMaxClasses) is to be noted.
  static constexpr bool worthNoting(unsigned presences) {
    return presences <= static_cast<unsigned>(kRareClasses);
  }

  // `species` (below 2^32 - 1) is present in `sample`, the data set's
  // samples numbered from 0 in order: never below a sample noted before.
  void note(std::uint64_t sample, std::uint32_t species) {
    const auto high = static_cast<std::uint32_t>(sample >> 32);
    if (high != high_) [[unlikely]] {
      notes_.push_back({high, kHighPart});
      high_ = high;
    }
    notes_.push_back({static_cast<std::uint32_t>(sample), species});
  }

  // The notes of `part`, the samples that follow the `samplesBefore` of
  // these, numbered from 0 there, of the species that `isRare(species)`
  // still counts with the part's samples added: a species past kRareClasses
  // never counts again, and most of a large table's are, so that merging a
  // part costs little more than its rare species' notes.
  template <class IsRare>
  void append(const RareSampleNotes& part, std::uint64_t samplesBefore, IsRare isRare) {
    forEach(part.notes_,
            [this, samplesBefore, &isRare](std::uint64_t sample, std::uint32_t species) {
              if (isRare(species)) note(samplesBefore + sample, species);
            });
  }

  // Drops the notes of the species that `isRare(species)` no longer counts
  // once they have doubled since the last time; isRare must not count a
  // species that it did not count before.
  template <class IsRare>
  void trim(IsRare isRare) {
    if (notes_.size() < std::max(kFewest, 2 * kept_)) return;
    std::vector<Note> notes = std::move(notes_);
    notes_.clear();
    high_ = 0;
    forEach(notes, [this, &isRare](std::uint64_t sample, std::uint32_t species) {
      if (isRare(species)) note(sample, species);
    });
    kept_ = notes_.size();
  }

  // m: the samples noted of the species that `isRare(species)` counts, those
  // present in at most kRareClasses samples at the end (every one of whose
  // presences is noted).
  template <class IsRare>
  std::uint64_t rareSamples(IsRare isRare) const {
    std::uint64_t samples = 0;
    bool any = false;
    std::uint64_t last = 0;
    forEach(notes_, [&](std::uint64_t sample, std::uint32_t species) {
      if (!isRare(species) || (any && sample == last)) return;
      any = true;
      last = sample;
      ++samples;
    });
    return samples;
  }

  std::size_t size() const { return notes_.size(); }

 private:
  struct Note {
    std::uint32_t sample;   // the low 32 bits, or the high ones from here on
    std::uint32_t species;  // kHighPart for the high bits
  };
  static constexpr std::uint32_t kHighPart = static_cast<std::uint32_t>(-1);
  static constexpr std::size_t kFewest = 1024;

  // Calls `take(sample, species)` for every note of `notes`, in order.
  template <class Take>
  static void forEach(const std::vector<Note>& notes, Take take) {
    std::uint64_t high = 0;
    for (const Note& note : notes) {
      if (note.species == kHighPart) {
        high = std::uint64_t{note.sample} << 32;
      } else {
        take(high | note.sample, note.species);
      }
    }
  }

  std::vector<Note> notes_;  // by sample, in order
  std::uint32_t high_ = 0;   // the high bits of the last sample noted
  std::size_t kept_ = 0;     // after the last trim
};

// m of the data sets (owners) of a table read species by species, each
// species' samples all together, as a table of species by samples, a BIOM
// file or a long table gives them: the samples of a species' first
// kRareClasses presences in each data set are noted, and once the species
// ends, those of the data sets it is present in at most kRareClasses samples
// of are marked. The notes of one species at a time, and a byte a sample.
class RareSpeciesSamples {
 public:
  explicit RareSpeciesSamples(std::size_t samples) : marked_(samples, 0) {}

  // The current species is present in `sample` of data set `owner`, in
  // `presences` of that data set's samples so far (the sample counted once).
  void present(std::uint32_t owner, std::size_t sample, unsigned presences) {
    if (RareSampleNotes::worthNoting(presences)) pending_.push_back({sample, owner});
  }

  // The current species has ended, present in `presences(owner)` samples of
  // each data set `owner` (capped above kMaxClasses as the reader keeps it);
  // the next present() is of another species.
  template <class Presences>
  void endSpecies(Presences presences) {
    for (const Pending& pending : pending_) {
      if (RareSampleNotes::worthNoting(presences(pending.owner))) marked_[pending.sample] = 1;
    }
    pending_.clear();
  }

  // m by data set, of `owners` data sets, sample s belonging to
  // ownerOfSample[s] (none where it is not a sample, such as a column that
  // holds no counts, whose entry is never marked).
  std::vector<std::uint64_t> byOwner(std::span<const std::uint32_t> ownerOfSample,
                                     std::size_t owners) const;

 private:
  struct Pending {
    std::size_t sample;
    std::uint32_t owner;
  };
  GrowingArray<std::uint8_t> marked_;  // by sample: holds a rare species
  std::vector<Pending> pending_;       // of the current species
};

}  // namespace jkspecies
