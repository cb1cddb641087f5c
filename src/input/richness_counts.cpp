/*
 * Turns counts gathered while a table is read into each data set's RichnessData: abundance sums
 * individuals, stopping at kMostIndividuals, while incidence counts marked samples by owner, so
 * byOwner() must follow the last endSpecies().
 */
#include "input/richness_counts.h"

namespace jkspecies {

std::uint64_t individualsOf(const ClassHistogram& histogram, std::uint64_t beyond) {
  std::uint64_t individuals = beyond;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kMaxClasses); ++i) {
    // i f_i passes 2^63 only for more than 2^57 species, but never wraps.
    const std::uint64_t species = std::min<std::uint64_t>(histogram[i], kMostIndividuals);
    // Dividing first tests the product before it is made: for i = 4, 2^62 species exceed 2^63 / 4
    // = 2^61 and give 2^63, where 2^62 * 4 would wrap to 0.
    individuals = addedIndividuals(individuals,
                                   species > kMostIndividuals / i ? kMostIndividuals : species * i);
  }
  return individuals;
}

RichnessData abundanceRichness(std::uint64_t individuals) {
  RichnessData data;
  data.kind = RichnessData::Kind::kAbundance;
  data.individuals = static_cast<double>(individuals);
  data.beyondAbundant = true;
  return data;
}

RichnessData incidenceRichness(std::uint64_t samples, std::uint64_t rareSamples) {
  RichnessData data;
  data.kind = RichnessData::Kind::kIncidence;
  data.samples = samples;
  data.rareSamples = rareSamples;
  data.beyondAbundant = true;
  return data;
}

std::vector<std::uint64_t> RareSpeciesSamples::byOwner(std::span<const std::uint32_t> ownerOfSample,
                                                       std::size_t owners) const {
  std::vector<std::uint64_t> rare(owners, 0);
  for (std::size_t sample = 0; sample < ownerOfSample.size(); ++sample) {
    // The owner is read only for a marked sample, so the entry of a column that is no sample never
    // indexes rare.
    if (marked_[sample] != 0) ++rare[ownerOfSample[sample]];
  }
  return rare;
}

}  // namespace jkspecies
