/*
 * Prints one data set's result as text, going only as far as its computation went. write() takes
 * the parts in order (title block, order rows, result lines, interval line) and throws for a
 * failure only after the parts before it have been written. The interval label is built once, in
 * the constructor; whether it exists decides both if the last line is printed and if a failed
 * interval counts as a failure.
 */
#include "output/report_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

std::string intervalLabel(double level) {
  constexpr std::string_view kEnd = "% CONFIDENCE LIMITS";
  // The text has 28 columns and the ending takes 19, so the percentage must fit in 8. A level of
  // 0.95 gives "95" and seven blanks; 0.0123456 percent needs 9 characters at six digits, so the
  // loop goes on to five, and 0.012346 fits.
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

ReportWriter::ReportWriter(RecordWriter& output, std::optional<double> intervalLevel)
    : output_(output) {
  if (intervalLevel) intervalLabel_ = intervalLabel(*intervalLevel);
}

void ReportWriter::write(const DataSetResult& result, std::string_view paddedTitle) {
  const Estimate& estimate = result.estimate;
  const Step failed = estimate.failedStep;
  // The title block follows the tests between orders, the rows their
  // variances, the result lines the interpolation and, where it is shown,
  // the interval.
  if (failed == Step::kNone || failed >= Step::kOrders) writeTitleBlock(paddedTitle, result.title.size());
  for (const OrderRow& row : estimate.orders()) writeRow(row);
  const bool complete =
      failed == Step::kNone || (failed == Step::kInterval && !intervalLabel_.has_value());
  if (!complete) [[unlikely]] {
    throw FatalDiagnostic(estimate.status, std::string(estimate.message));
  }
  writeResults(estimate.estimate, estimate.standardError);
  if (intervalLabel_) writeInterval(estimate.interval);
}

namespace {

bool isShownAsIs(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would fail the range test; as
  // unsigned values they pass, so non-ASCII titles are shown unchanged.
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte != 0x7F) || c == '\t' || c == '\r';
}

}  // namespace

void ReportWriter::writeTitleBlock(std::string_view title, std::size_t significant) {
  const std::string_view checked = title.substr(0, significant);
  if (std::all_of(checked.begin(), checked.end(), isShownAsIs)) [[likely]] {
    output_.writeFields<kTitleBlockLayout>(title);
    return;
  }
  // Only the first `length` characters are set and passed on; a title longer than kTitleLength is
  // cut to it.
  std::array<char, kTitleLength> shown;
  const std::size_t length = std::min(title.size(), shown.size());
  std::transform(title.begin(), title.begin() + static_cast<std::ptrdiff_t>(length), shown.begin(),
                 [](char c) { return isShownAsIs(c) ? c : '?'; });
  output_.writeFields<kTitleBlockLayout>(std::string_view(shown.data(), length));
}

// P is not capped here, unlike in orderFields, so a value just above 1 reaches the report.
void ReportWriter::writeRow(const OrderRow& row) {
  output_.writeFields<kRowLayout>(std::int32_t{row.order}, row.estimate, row.standardError,
                                  row.statistic, row.p);
}

void ReportWriter::writeResults(double nI, double seI) {
  output_.writeText(" ");
  output_.writeFields<kResultLineLayout>(kInterpolatedLabel, nI);
  output_.writeFields<kResultLineLayout>(kStandardErrorLabel, seI);
}

void ReportWriter::writeInterval(const Interval& interval) {
  output_.writeFields<kIntervalLineLayout>(std::string_view(*intervalLabel_), interval.lower,
                                           interval.upper);
}

}  // namespace jkspecies
