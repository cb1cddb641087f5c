// Results as CSV (RFC 4180: a field holding a comma, quote, CR or LF is quoted,
// its quotes doubled) or TSV (no quoting: a tab, CR or LF in a text becomes a
// blank), lines ending in a line feed, for R, Python and spreadsheets. A
// header line, then one row per data set, or one per order:
//
//   data_set,title,S,t,n,selected_order,theta,estimate,se,lower,upper,level,status,message
//   data_set,title,order,estimate,se,statistic,p,status,message
//
// A cell is empty where a value does not apply (selected_order when there is
// no order, theta unless the order is above 1, every result of a data set
// whose computation failed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console_io/record_writer.h"
#include "output/data_set_record.h"

namespace jkspecies {

enum class Delimiter { kComma, kTab };
enum class RowsPer { kDataSet, kOrder };

class DelimitedWriter : public RecordingWriter {
 public:
  // Writes the header line at once, so that even an input without data sets
  // gives a table with its columns.
  DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows, double level);

 protected:
  void write(const DataSetRecord& record) override;

 private:
  void writeSummaryRow(const DataSetRecord& record);
  void writeOrderRows(const DataSetRecord& record);
  // data_set and title begin every row; status and message end it.
  void startRow(const DataSetRecord& record);
  void endRow(const DataSetRecord& record);
  // Each cell after the first, with the delimiter before it.
  void textCell(std::string_view text);
  void numberCell(double value);
  void integerCell(std::int64_t value);
  void emptyCell();

  RecordWriter& output_;
  char delimiter_;
  RowsPer rows_;
  std::string line_;
};

}  // namespace jkspecies
