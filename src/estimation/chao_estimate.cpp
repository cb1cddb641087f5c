// Chao's estimate in its bias-corrected form (jkspecies.h): the unseen
// species from the singletons and doubletons, f_2 + 1 in the denominator so
// that f_2 = 0 leaves it defined.
#include <span>
#include <string_view>

#include "estimation/richness_data.h"
#include "estimation/richness_interval.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

constexpr std::string_view kClassesUnknownReason =
    "f_1 or f_2 is not known: fewer than 2 classes are given, and S counts species beyond them";
constexpr std::string_view kNoneUnseenReason =
    "the estimate leaves no species unseen (f_1 (f_1 - 1) A = 0): the standard error is 0 and "
    "the interval [S, S]";

}  // namespace

RichnessEstimate chaoEstimate(double S, std::span<const double> frequencies,
                              const RichnessData& data, double z) {
  if (const std::string_view fault = inputFault(S, frequencies, data, z); !fault.empty()) {
    return undefinedEstimate(fault);
  }
  const RareFrequencies rare = rareFrequencies(S, frequencies, data);
  if (rare.known < 2) return undefinedEstimate(kClassesUnknownReason);
  const double f1 = rare.f[1];
  const double f2 = rare.f[2];
  // Without singletons nothing is unseen, whatever A is (an empty table's n =
  // 0 gives none).
  if (f1 == 0.0) {
    return estimateWithInterval(S, S, 0.0, 0.0, frequencies, data, z, kNoSingletonsReason);
  }
  const double A = unseenWeight(data);
  const double p = f2 + 1.0;
  const double unseen = A * f1 * (f1 - 1.0) / (2.0 * p);
  const double chao = S + unseen;
  const double variance = unseen +
                          A * A * f1 * (2.0 * f1 - 1.0) * (2.0 * f1 - 1.0) / (4.0 * p * p) +
                          A * A * f1 * f1 * f2 * (f1 - 1.0) * (f1 - 1.0) / (4.0 * p * p * p * p);
  return estimateWithInterval(S, chao, unseen, variance, frequencies, data, z, kNoneUnseenReason);
}

}  // namespace jkspecies
