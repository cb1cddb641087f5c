/*
 * Scans a class histogram from the top, or turns it into the estimator's input with every present
 * species in S but only the classes up to the order in f.
 */
#include "input/class_histogram.h"

#include <algorithm>

namespace jkspecies {

std::uint64_t highestClass(const ClassHistogram& histogram) {
  for (std::size_t i = histogram.size() - 1; i > 0; --i) {
    if (histogram[i] != 0) return i;
  }
  return 0;
}

void fillDataSet(std::string_view title, std::uint64_t classes, const ClassHistogram& histogram,
                 DataSet& dataSet) {
  const std::string_view kept = title.substr(0, kTitleLength);
  // std::copy returns the position just past the title, so the fill blanks only what the title
  // leaves over.
  std::fill(std::copy(kept.begin(), kept.end(), dataSet.title.begin()), dataSet.title.end(), ' ');
  std::uint64_t observed = 0;
  for (std::size_t i = 1; i < histogram.size(); ++i) observed += histogram[i];
  const std::size_t n = std::min<std::uint64_t>(classes, kMaxClasses);
  dataSet.S = static_cast<double>(observed);
  dataSet.t = static_cast<double>(n);
  dataSet.f.fill(0.0);
  for (std::size_t i = 1; i <= n; ++i) dataSet.f[i] = static_cast<double>(histogram[i]);
}

}  // namespace jkspecies
