/*
 * Writes one data set's report as fixed-column text: each method lists its values in the order its
 * layout takes them and hands both to the shared RecordWriter. The calls set the order of the
 * lines, so the title block must come first, then the rows, then the results. A failure is thrown
 * to the caller, not printed.
 */
#include "estimation/report_writer.h"

#include <charconv>

namespace jkspecies {

std::string intervalLabel(double level) {
  constexpr std::string_view kEnd = "% CONFIDENCE LIMITS";
  constexpr std::size_t kTextWidth = kInterpolatedLabel.size() - 2;  // before "= "
  char percent[32];
  std::string label;
  // Fewer digits only for levels so small that six would not fit.
  for (int digits = 6; digits >= 1; --digits) {
    // A percentage of 1.23457e-05 makes 30 characters with the ending; at three digits, 1.23e-05
    // makes 27 and fits.
    const auto written = std::to_chars(percent, percent + sizeof percent, level * 100.0,
                                       std::chars_format::general, digits);
    label = std::string(percent, written.ptr) + std::string(kEnd);
    if (label.size() < kTextWidth) break;  // a blank before "=" too
  }
  label.resize(kTextWidth, ' ');
  return label + "= ";
}

void ReportWriter::beginDataSet(const DataSetHeader&) {}

void ReportWriter::writeTitleBlock(const Title& title) {
  const std::array<FieldValue, 1> values = {std::string_view(title.data(), title.size())};
  output_.writeFields(kTitleBlockLayout, values);
}

void ReportWriter::writeRow(std::int32_t k, double estimate, double standardError, double statistic,
                            double probability) {
  const std::array<FieldValue, 5> values = {k, estimate, standardError, statistic, probability};
  output_.writeFields(kRowLayout, values);
}

void ReportWriter::writeResults(double nI, double seI) {
  output_.writeText(" ");
  const std::array<FieldValue, 2> interpolated = {kInterpolatedLabel, nI};
  output_.writeFields(kResultLineLayout, interpolated);
  const std::array<FieldValue, 2> standardError = {kStandardErrorLabel, seI};
  output_.writeFields(kResultLineLayout, standardError);
}

void ReportWriter::writeResults(const FinalEstimate& result) {
  writeResults(result.estimate, result.standardError);
  if (!result.interval) return;
  // Held in a variable because `limits` keeps only a view of its text.
  const std::string label = intervalLabel(result.level);
  const std::array<FieldValue, 3> limits = {std::string_view(label), result.interval->lower,
                                            result.interval->upper};
  output_.writeFields(kIntervalLineLayout, limits);
}

void ReportWriter::writeFailure(const ComputationFailure& failure) { throw failure; }

}  // namespace jkspecies
