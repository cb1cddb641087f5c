// What Chao's estimator and the coverage estimators read of a data set
// beyond S: the frequencies of the rare classes as far as they are known, the
// weight A of the unseen term, and the checks of the values before either.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

struct RareFrequencies {
  // f_i at f[i], i = 1 .. kRareClasses (element 0 unused): f_1 .. f_t as
  // given, 0 above t.
  std::array<double, kRareClasses + 1> f{};
  // The classes from 1 up whose frequencies are known: kRareClasses where
  // those above t have no species, t (below kRareClasses) where they are not
  // known.
  int known = 0;
};

// The rare classes of S species and f_1 .. f_t. The classes above t have no
// species where S <= f_1 + ... + f_t (summed from class 1 up); else, for
// incidence data of K = t + 1 samples (the finite form's classes), the S -
// (f_1 + ... + f_t) species beyond are those of class K, whatever
// data.beyondAbundant says; else they have none where data.beyondAbundant
// says so, and are not known otherwise. Requires t <= kMaxClasses.
RareFrequencies rareFrequencies(double S, std::span<const double> frequencies,
                                const RichnessData& data);

// A: (n - 1) / n for abundance data of n individuals, (K - 1) / K for
// incidence data of K samples, 1 where the one that counts is not known.
double unseenWeight(const RichnessData& data);

// Why the estimators cannot take these values, as the undefined estimate's
// reason: more than kMaxClasses frequencies; S, a frequency or n not finite;
// z not finite or negative. Empty where they can.
std::string_view inputFault(double S, std::span<const double> frequencies, const RichnessData& data,
                            double z);

}  // namespace jkspecies
