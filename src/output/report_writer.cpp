#include "output/report_writer.h"

#include <charconv>

namespace jkspecies {

std::string intervalLabel(double level) {
  constexpr std::string_view kEnd = "% CONFIDENCE LIMITS";
  constexpr std::size_t kTextWidth = kInterpolatedLabel.size() - 2;  // before "= "
  char percent[32];
  std::string label;
  // Fewer digits only for levels so small that six would not fit.
  for (int digits = 6; digits >= 1; --digits) {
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
  output_.writeFields<kTitleBlockLayout>(std::string_view(title.data(), title.size()));
}

void ReportWriter::writeRow(std::int32_t k, double estimate, double standardError, double statistic,
                            double probability) {
  output_.writeFields<kRowLayout>(k, estimate, standardError, statistic, probability);
}

void ReportWriter::writeResults(double nI, double seI) {
  output_.writeText(" ");
  output_.writeFields<kResultLineLayout>(kInterpolatedLabel, nI);
  output_.writeFields<kResultLineLayout>(kStandardErrorLabel, seI);
}

void ReportWriter::writeResults(const FinalEstimate& result) {
  writeResults(result.estimate, result.standardError);
  if (!result.interval) return;
  const std::string label = intervalLabel(result.level);
  output_.writeFields<kIntervalLineLayout>(std::string_view(label), result.interval->lower,
                                           result.interval->upper);
}

void ReportWriter::writeFailure(const ComputationFailure& failure) { throw failure; }

}  // namespace jkspecies
