#include "program/data_set_estimator.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "base/shortest_number.h"

namespace jkspecies {

namespace {

// Every species seen in one sample only (f_1 = S, the other classes empty):
// the tests between orders then divide by zero.
bool seenOnceEach(const DataSet& dataSet, std::span<const double> frequencies) {
  if (frequencies.size() < 2 || frequencies[0] != dataSet.S || dataSet.S <= 1.0) return false;
  return std::all_of(frequencies.begin() + 1, frequencies.end(), [](double f) { return f == 0.0; });
}

[[gnu::cold]] void hintOfOneSampleEach(Warnings& warnings) {
  warnings.hintOfDataSet(std::nullopt,
                         "every species was seen in one sample (or as one individual) only, "
                         "f_1 = S, which leaves the steps between orders nothing to test; the "
                         "estimate needs species seen more than once");
}

// A nonzero frequency of a class above the counts' --samples=K (DS-04): the
// highest such class is the fewest samples the counts can come from.
[[gnu::cold]] void hintOfTooFewSamples(Warnings& warnings, const DataSet& dataSet,
                                       std::span<const double> frequencies,
                                       std::optional<std::int64_t> line) {
  std::size_t highest = frequencies.size();
  while (highest > 0 && frequencies[highest - 1] == 0.0) --highest;
  warnings.hintOfDataSet(
      line, "f_" + std::to_string(highest) + " = " + shortestText(frequencies[highest - 1]) +
                " counts species seen in " + std::to_string(highest) + " samples, more than the " +
                std::to_string(*dataSet.samples) +
                " of --samples: give --samples the number of samples behind the counts, at "
                "least " +
                std::to_string(highest));
}

}  // namespace

DataSetEstimator::DataSetEstimator(const Settings& settings, Warnings& warnings,
                                   ResultWriter& writer, bool fromDialogue)
    : estimators_(settings), warnings_(warnings), writer_(writer), fromDialogue_(fromDialogue) {}

bool DataSetEstimator::estimate(const DataSetRead& read) {
  const DataSet& dataSet = read.dataSet;
  warnings_.setDataSet(read.number, dataSet);
  warnings_.checkValues(read.lastLine);
  const std::span<const double> frequencies = dataSet.frequencies();
  const bool finite = dataSet.form == CoefficientForm::kFinite && dataSet.samples;
  const Estimator& estimator = estimators_.of(finite ? dataSet.samples : std::nullopt);
  // Species seen in every one of K samples (f_K) count in S only.
  const Estimate estimate = estimator(
      dataSet.S, finite ? finiteSampleFrequencies(frequencies, *dataSet.samples) : frequencies);
  if (!estimate.ok()) [[unlikely]] {
    // KO-01 in the limit form; in the finite form rounding can make V_2
    // negative first (LI-03). Either way the data is what to mend.
    if (seenOnceEach(dataSet, frequencies)) hintOfOneSampleEach(warnings_);
    if (estimate.status == "DS-04" && finite) {
      hintOfTooFewSamples(warnings_, dataSet, frequencies, read.lastLine);
    }
  }
  try {
    writer_.write({read.number, std::string_view(dataSet.title.data(), dataSet.title.size()),
                   dataSet.S, dataSet.t, frequencies, estimate, estimator.settings().alpha,
                   dataSet.samples, dataSet.form, dataSet.trimmedTitle()});
  } catch (const FatalDiagnostic& failure) {
    if (fromDialogue_ && dataSet.trimmedTitle().empty()) warnings_.hintOfEmptyTitle(read.number);
    std::string place = describeDataSet(read.number, dataSet.trimmedTitle());
    if (!read.inFile.empty()) (place += ", ") += read.inFile;
    throw DataSetFailure(failure.naming(place));
  }
  return !estimate.ok();
}

}  // namespace jkspecies
