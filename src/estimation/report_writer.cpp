#include "estimation/report_writer.h"

namespace jkspecies {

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

}  // namespace jkspecies
