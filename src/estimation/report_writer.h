// The report of one data set: a title block with the column headings, one row
// per jackknife order, then a single-blank line and the two result lines. The
// layouts are constant data; RecordWriter::writeFields renders them.
#pragma once

#include <array>
#include <cstdint>

#include "console_io/field_layout.h"
#include "console_io/line_reader.h"
#include "console_io/record_writer.h"

namespace jkspecies {

// An empty line, a blank and the 80-character title, an empty line, the heading.
inline constexpr std::array<LayoutElement, 5> kTitleBlockLayout = {
    RecordBreak{1}, Skip{1}, TextField{0}, RecordBreak{2},
    Literal{"    K  N(JK)    SE(N(JK))     T(K)      P(K)"}};

// Order k, N_k, its standard error, T_k and P_k: 44 columns.
inline constexpr std::array<LayoutElement, 6> kRowLayout = {Skip{1},
                                                            IntegerField{4, 1},
                                                            DecimalField{7, 0},
                                                            DecimalField{12, 4},
                                                            DecimalField{10, 4},
                                                            DecimalField{10, 4}};

// A 30-character label and a value: 43 columns.
inline constexpr std::array<LayoutElement, 3> kResultLineLayout = {Skip{1}, TextField{0},
                                                                   DecimalField{12, 4}};

inline constexpr std::string_view kInterpolatedLabel = "INTERPOLATED N              = ";
inline constexpr std::string_view kStandardErrorLabel = "STD ERROR OF INTERPOLATED N = ";

class ReportWriter {
 public:
  explicit ReportWriter(RecordWriter& output) : output_(output) {}

  // The four lines of the title block.
  void writeTitleBlock(const Title& title);
  // One table row; prints the values as given.
  void writeRow(std::int32_t k, double estimate, double standardError, double statistic,
                double probability);
  // The single-blank line, then the lines for nI and seI.
  void writeResults(double nI, double seI);

 private:
  RecordWriter& output_;
};

}  // namespace jkspecies
