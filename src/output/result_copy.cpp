/*
 * Copies a result into storage of its own with assign() and hands it out again through view(),
 * whose title, trimmed title and frequencies point into this object.
 */
#include "output/result_copy.h"

#include <span>
#include <string_view>

namespace jkspecies {

void ResultCopy::assign(const DataSetResult& result) {
  number_ = result.number;
  title_.assign(result.title);
  S_ = result.S;
  t_ = result.t;
  frequencies_.assign(result.frequencies.begin(), result.frequencies.end());
  estimate_ = result.estimate;
  alpha_ = result.alpha;
  samples_ = result.samples;
  coefficients_ = result.coefficients;
  // Both are cleared first, since an object used again may still hold the trimmed title of its
  // last result.
  trimmedLength_.reset();
  trimmedApart_.reset();
  if (result.trimmedTitle) {
    const std::string_view trimmed = *result.trimmedTitle;
    if (result.title.substr(0, trimmed.size()) == trimmed) {
      // A length stays right when title_ moves its storage, as a view would not. An empty trimmed
      // title is kept as length 0, which view() returns as an empty title, not as a missing one.
      trimmedLength_ = trimmed.size();
    } else {
      trimmedApart_.emplace(trimmed);
    }
  }
}

DataSetResult ResultCopy::view() const {
  const std::string_view title = title_;
  std::optional<std::string_view> trimmed;
  if (trimmedLength_) trimmed = title.substr(0, *trimmedLength_);
  if (trimmedApart_) trimmed = std::string_view(*trimmedApart_);
  return {
      number_,  title,         S_,     t_, std::span<const double>(frequencies_), estimate_, alpha_,
      samples_, coefficients_, trimmed};
}

}  // namespace jkspecies
