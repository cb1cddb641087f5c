// Results as CSV (RFC 4180: a field holding a comma, quote, CR or LF is quoted,
// its quotes doubled) or TSV (no quoting: a tab, CR or LF in a text becomes a
// blank), lines ending in a line feed, for R, Python and spreadsheets. A
// header line, then one row per data set, or one per order, with the columns
// of result_fields.h:
//
//   data_set,title,S,t,n,samples,f1,f2,selected_order,theta,estimate,se,lower,upper,level,
//     alpha,status,message
//   data_set,title,order,estimate,se,statistic,p,alpha,status,message
//
// A cell is empty where a value does not apply.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/shortest_number.h"
#include "console_io/record_writer.h"
#include "output/result_fields.h"
#include "output/result_writer.h"

namespace jkspecies {

enum class Delimiter { kComma, kTab };
enum class RowsPer { kDataSet, kOrder };

// A number's text, kept for when it comes again.
struct RepeatedNumber {
  std::uint64_t bits = 0;
  std::uint8_t size = 0;  // of the text; 0 while none is kept
  std::array<char, kShortestCapacity> text;
};

class DelimitedWriter : public ResultWriter {
 public:
  // Writes the header line at once, so that even an input without data sets
  // gives a table with its columns. `level` is the interval's.
  DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows, double level);

  void write(const DataSetResult& result) override;

 private:
  template <char kDelimiter>
  void writeRows(const DataSetResult& result);
  // Writes the row of the cells that `forEachCell` passes to the function it
  // is given.
  template <char kDelimiter, typename ForEachCell>
  void writeRow(const ForEachCell& forEachCell);

  RecordWriter& output_;
  Delimiter delimiter_;
  RowsPer rows_;
  double level_;
  std::string longLine_;  // a row too long for the output's buffer
  // The text of the last number of each column, written again while the
  // number repeats.
  static_assert(kSummaryWidth >= kOrderWidth);
  std::array<RepeatedNumber, kSummaryWidth> repeated_{};
};

}  // namespace jkspecies
