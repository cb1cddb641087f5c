#include "estimation/coefficient_cache.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "estimation/finite_sample_coefficients.h"

namespace jkspecies {

namespace {

struct CachedTables {
  std::uint64_t samples;
  std::shared_ptr<const CoefficientTables> tables;
};

// The tables most recently used first. A table is built under the lock: two
// threads that want the same K wait for the one build rather than make two.
class SampleTableCache {
 public:
  SampleTableCache() { entries_.reserve(kCachedSampleTables); }

  std::shared_ptr<const CoefficientTables> find(std::uint64_t samples) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const CachedTables& e) { return e.samples == samples; });
    if (found != entries_.end()) {
      std::rotate(entries_.begin(), found, found + 1);
      return entries_.front().tables;
    }
    auto built = std::make_shared<CoefficientTables>();
    fillFiniteSampleCoefficients(samples, built->coefficients);
    fillFromCoefficients(*built);
    if (entries_.size() == kCachedSampleTables) entries_.pop_back();
    // Within the capacity reserved: no allocation.
    entries_.insert(entries_.begin(), CachedTables{samples, built});
    return entries_.front().tables;
  }

 private:
  std::mutex mutex_;
  std::vector<CachedTables> entries_;
};

}  // namespace

std::shared_ptr<const CoefficientTables> finiteSampleTables(std::uint64_t samples) {
  static SampleTableCache cache;
  return cache.find(samples);
}

}  // namespace jkspecies
