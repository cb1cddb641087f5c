// Estimators of one run's settings for data sets of many numbers of samples,
// as the groups of an incidence table have: one Estimator for each K, made
// the first time K is met, so that a data set costs no look-up in the shared
// cache of coefficients, and one for the limit form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

class EstimatorSet {
 public:
  // The settings of every estimator; their own samples do not count.
  explicit EstimatorSet(const Settings& settings);

  // The estimator of the finite form for K = `samples`, or of the limit form
  // for none. The reference holds until the next call. A K not met before
  // costs an Estimator's construction (its tables from the cache, or built:
  // it may throw std::bad_alloc); the set keeps the kKept most recent.
  const Estimator& of(std::optional<std::uint64_t> samples);

  // The finite-form estimators kept at most: as many as the cache keeps
  // tables, so that those held here are the cache's own.
  static constexpr std::size_t kKept = 32;

 private:
  struct Entry {
    std::uint64_t samples;
    Estimator estimator;
  };

  [[gnu::noinline]] const Estimator& find(std::uint64_t samples);

  Settings settings_;
  Estimator limit_;
  std::vector<Entry> finite_;
  std::size_t last_ = 0;     // the entry the last call returned
  std::size_t replace_ = 0;  // the entry a new K takes once kKept are held
};

}  // namespace jkspecies
