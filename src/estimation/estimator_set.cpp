/*
 * Routes each data set to the limit estimator or to a finite-form one for its K. A finite K is
 * looked for in the entry used last, then among all entries held, and an estimator is built only
 * when both miss.
 */
#include "estimation/coefficient_cache.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies {

namespace {

Settings withSamples(Settings settings, std::optional<std::uint64_t> samples) {
  settings.samples = samples;
  return settings;
}

}  // namespace

static_assert(EstimatorSet::kKept == kCachedSampleTables);

EstimatorSet::EstimatorSet(const Settings& settings)
    : settings_(withSamples(settings, std::nullopt)), limit_(settings_) {
  // With room for kKept entries from the start, push_back never reallocates, so the entries never
  // move.
  finite_.reserve(kKept);
}

Estimate EstimatorSet::operator()(double S, std::span<const double> frequencies,
                                  std::optional<std::uint64_t> samples, CoefficientForm form) {
  return estimatorFor(samples, form)(S, frequencies);
}

const Estimator& EstimatorSet::estimatorFor(std::optional<std::uint64_t> samples,
                                            CoefficientForm form) {
  // The finite form asked for without a K also gets the limit estimator.
  if (form != CoefficientForm::kFinite || !samples) return limit_;
  // The common case: the K of the data set before.
  if (last_ < finite_.size() && finite_[last_].samples == *samples) {
    return finite_[last_].estimator;
  }
  return find(*samples);
}

const Estimator& EstimatorSet::find(std::uint64_t samples) {
  for (std::size_t at = 0; at < finite_.size(); ++at) {
    if (finite_[at].samples == samples) {
      last_ = at;
      return finite_[at].estimator;
    }
  }
  Estimator made(withSamples(settings_, samples));
  if (finite_.size() < kKept) {
    finite_.push_back({samples, made});
    last_ = finite_.size() - 1;
  } else {
    // Entries are replaced in turn, not by last use: the 33rd distinct K overwrites entry 0, the
    // 34th entry 1. A reference returned earlier for that entry now sees the new K's estimator.
    finite_[replace_] = {samples, made};
    last_ = replace_;
    replace_ = (replace_ + 1) % kKept;
  }
  return finite_[last_].estimator;
}

}  // namespace jkspecies
