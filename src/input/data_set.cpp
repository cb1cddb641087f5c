/*
 * Turns the class count t, a double, into a bounded view of the frequencies, and fills a data
 * set's title and counts. Both setters overwrite a data set in place, so each also replaces what
 * an earlier use left in the fields it covers.
 */
#include "input/data_set.h"

#include <algorithm>
#include <stdexcept>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

std::span<const double> DataSet::frequencies() const {
  if (exceedsClassLimit(t)) [[unlikely]] {
    throw std::logic_error("a data set of more than 50 classes has no frequencies");
  }
  return {f.data() + 1, static_cast<std::size_t>(classCount(t))};
}

// With a limit of 50, 50.9 passes and truncates to 50, while 51 is refused. A NaN compares false
// and passes too, which classCount then turns into 0.
bool exceedsClassLimit(double t) { return t >= kMaxClasses + 1; }

int classCount(double t) {
  // Converting a double outside int's range is undefined, so rule out both
  // ends before truncating; a NaN counts as no classes.
  if (!(t >= 1.0)) return 0;
  return static_cast<int>(t);
}

void setTitle(DataSet& dataSet, std::string_view text) {
  const std::string_view kept = text.substr(0, kTitleLength);
  // The fill starts where the copy stopped, so no end of a longer earlier title survives.
  std::fill(std::copy(kept.begin(), kept.end(), dataSet.title.begin()), dataSet.title.end(), ' ');
  noteTitleLength(dataSet, kept);
}

void noteTitleLength(DataSetHead& dataSet, std::string_view text) {
  dataSet.titleLength = trimmedTitle(text.substr(0, kTitleLength)).size();
}

void setFrequencies(DataSet& dataSet, const Frequencies& frequencies) {
  dataSet.S = frequencies.S;
  dataSet.t = frequencies.t;
  dataSet.f[0] = 0.0;
  // Shifted by one place, since f_i lives at f[i].
  std::copy(frequencies.f.begin(), frequencies.f.end(), dataSet.f.begin() + 1);
  dataSet.samples.reset();
  dataSet.form = CoefficientForm::kLimit;
  dataSet.richness.reset();
}

std::string describeDataSet(std::int64_t number, std::string_view trimmedTitle) {
  std::string description;
  appendDataSetDescription(description, number, trimmedTitle);
  return description;
}

void appendDataSetDescription(std::string& out, std::int64_t number,
                              std::string_view trimmedTitle) {
  out += "data set ";
  appendInteger(out, number);
  out += ' ';
  appendQuotedForDiagnostic(out, trimmedTitle, kTitleLength);
}

}  // namespace jkspecies
