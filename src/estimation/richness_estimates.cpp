/*
 * Gives Chao's and the coverage estimate side by side for one data set, or two undefined ones when
 * the jackknife refused the data.
 */
#include <span>
#include <string_view>

#include "estimation/richness_interval.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

constexpr std::string_view kRefusedReason = "the data are refused, as the status says";

}  // namespace

RichnessEstimates richnessEstimates(double S, std::span<const double> frequencies,
                                    const RichnessData& data, double z, const Estimate& jackknife) {
  // A jackknife that failed at any other step does not stop these two estimates.
  if (jackknife.failedStep == Step::kData) {
    return {undefinedEstimate(kRefusedReason), undefinedEstimate(kRefusedReason)};
  }
  return {chaoEstimate(S, frequencies, data, z), aceEstimate(S, frequencies, data, z)};
}

}  // namespace jkspecies
