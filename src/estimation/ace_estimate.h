// The coverage estimators ACE (abundance data) and ICE (incidence data) up to
// their variance: the estimate and its derivatives by the frequencies of the
// rare classes, which the delta method weighs (formulas and order of
// evaluation in jkspecies.h).
#pragma once

#include <array>
#include <string_view>

#include "estimation/richness_data.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

struct CoverageTerms {
  // Empty, or why the estimate is undefined (and the rest 0).
  std::string_view undefinedReason;
  double species = 0.0;      // S_rare
  double individuals = 0.0;  // N_rare
  double coverage = 0.0;     // C = 1 - f_1 / N_rare
  double gamma = 0.0;        // g, 0 or above
  double estimate = 0.0;     // ace; S where f_1 = 0
  // D = ace - S = S_rare (f_1 / N_rare) / C + f_1 / C g, each part at least
  // 0: none lost to the subtraction; 0 where f_1 = 0.
  double unseen = 0.0;
  // d_i = d ace / d f_i at [i], i = 1 .. kRareClasses (element 0 unused).
  std::array<double, kRareClasses + 1> derivatives{};
};

// The estimate of S species seen and the rare classes `rare` of `data`, with
// its derivatives: undefined where the rare classes are not all known, where
// N_rare < 2 or C <= 0, and for incidence data where m is not known or m <= 1.
CoverageTerms coverageTerms(double S, const RareFrequencies& rare, const RichnessData& data);

}  // namespace jkspecies
