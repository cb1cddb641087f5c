// Results as CSV (RFC 4180: a field holding a comma, quote, CR or LF is quoted,
// its quotes doubled) or TSV (no quoting: a tab, CR or LF in a text becomes a
// blank), lines ending in a line feed, for R, Python and spreadsheets. A
// header line, then one row per data set (the columns of kSummaryColumns), or
// one per order (kOrderColumns), as jkspecies/result_fields.h declares them.
// A cell is empty where a value does not apply.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/shortest_number.h"
#include "console_io/record_writer.h"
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
  DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows);

  void write(const DataSetResult& result, std::string_view paddedTitle) override;
  // The line of the columns' names: even an input without data sets gives a
  // table with its columns.
  void writeHeader() override;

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
  std::string longLine_;  // a row too long for the output's buffer
  // The text of the last number of each column, written again while the
  // number repeats.
  std::array<RepeatedNumber, std::max(kSummaryColumns.size(), kOrderColumns.size())> repeated_{};
};

}  // namespace jkspecies
