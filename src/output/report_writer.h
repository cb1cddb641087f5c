// The report of one data set: a title block with the column headings, one row
// per jackknife order, then a single-blank line and the two result lines (and,
// when the run asks for it, a line with the confidence limits). The layouts
// are constant data; RecordWriter::writeFields renders them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console_io/field_layout.h"
#include "console_io/record_writer.h"
#include "output/result_writer.h"

namespace jkspecies {

// The labels of the result lines: 30 columns, "=" and a blank the last two.
inline constexpr int kLabelWidth = 30;

// An empty line, a blank and the 80-character title, an empty line, the heading.
inline constexpr std::array<LayoutElement, 5> kTitleBlockLayout = {
    RecordBreak{1}, Skip{1}, TextField{static_cast<int>(kTitleLength)}, RecordBreak{2},
    Literal{"    K  N(JK)    SE(N(JK))     T(K)      P(K)"}};

// Order k, N_k, its standard error, T_k and P_k: 44 columns.
inline constexpr std::array<LayoutElement, 6> kRowLayout = {Skip{1},
                                                            IntegerField{4, 1},
                                                            DecimalField{7, 0},
                                                            DecimalField{12, 4},
                                                            DecimalField{10, 4},
                                                            DecimalField{10, 4}};

// A label and a value: 43 columns.
inline constexpr std::array<LayoutElement, 3> kResultLineLayout = {Skip{1}, TextField{kLabelWidth},
                                                                   DecimalField{12, 4}};

// The result lines' layout with a second value: the lower and the upper
// confidence limit, 55 columns.
inline constexpr std::array<LayoutElement, 4> kIntervalLineLayout = {
    Skip{1}, TextField{kLabelWidth}, DecimalField{12, 4}, DecimalField{12, 4}};

inline constexpr std::string_view kInterpolatedLabel = "INTERPOLATED N              = ";
inline constexpr std::string_view kStandardErrorLabel = "STD ERROR OF INTERPOLATED N = ";
static_assert(kInterpolatedLabel.size() == kLabelWidth &&
              kStandardErrorLabel.size() == kLabelWidth);

// "95% CONFIDENCE LIMITS       = ": the level in percent, to at most six
// significant digits, padded to the kLabelWidth columns of the other labels.
std::string intervalLabel(double level);

class ReportWriter : public ResultWriter {
 public:
  // With `intervalLevel`, each report ends in the line of the confidence
  // limits at that level.
  explicit ReportWriter(RecordWriter& output, std::optional<double> intervalLevel = std::nullopt);

  // The report of the data set as far as its computation went: the title
  // block once the tests between orders exist, the rows computed, and the
  // result lines. A failure then throws its FatalDiagnostic: the report has
  // no place for one, and it ends the run, as it always has. Without an
  // interval line, a failure of the interval alone is no failure.
  void write(const DataSetResult& result, std::string_view paddedTitle) override;

  // The four lines of the title block, for an 80-character title. A control
  // byte of the title (but a tab or a carriage return, which a typed title
  // keeps as it was typed) is shown as "?": the report stays whole lines that
  // do nothing to a terminal. The bytes after the first `significant` are
  // blanks (the title's ending spaces and tabs): they are shown as they are.
  void writeTitleBlock(std::string_view title, std::size_t significant = kTitleLength);
  // One table row; prints the values as given.
  void writeRow(const OrderRow& row);
  // The single-blank line, then the lines for nI and seI.
  void writeResults(double nI, double seI);
  // The line of the confidence limits; requires an interval level.
  void writeInterval(const Interval& interval);

 private:
  RecordWriter& output_;
  std::optional<std::string> intervalLabel_;
};

}  // namespace jkspecies
