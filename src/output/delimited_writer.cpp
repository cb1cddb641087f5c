#include "output/delimited_writer.h"

#include "output/shortest_number.h"

namespace jkspecies {

namespace {

constexpr std::string_view kSummaryHeader =
    "data_set,title,S,t,n,selected_order,theta,estimate,se,lower,upper,level,status,message";
constexpr std::string_view kOrdersHeader =
    "data_set,title,order,estimate,se,statistic,p,status,message";

bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

DelimitedWriter::DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows,
                                 double level)
    : RecordingWriter(level),
      output_(output),
      delimiter_(delimiter == Delimiter::kComma ? ',' : '\t'),
      rows_(rows) {
  std::string header(rows == RowsPer::kDataSet ? kSummaryHeader : kOrdersHeader);
  for (char& c : header) {
    if (c == ',') c = delimiter_;
  }
  output_.writeBytes(header + "\n");
}

void DelimitedWriter::write(const DataSetRecord& record) {
  if (rows_ == RowsPer::kDataSet) {
    writeSummaryRow(record);
  } else {
    writeOrderRows(record);
  }
}

void DelimitedWriter::writeSummaryRow(const DataSetRecord& record) {
  startRow(record);
  numberCell(record.S);
  numberCell(record.t);
  integerCell(record.n);
  const FinalEstimate* result = record.result ? &*record.result : nullptr;
  if (result != nullptr && result->m > 0) {
    integerCell(result->m);
  } else {
    emptyCell();
  }
  if (result != nullptr && result->m > 1) {
    numberCell(result->theta);
  } else {
    emptyCell();
  }
  if (result != nullptr) {
    numberCell(result->estimate);
    numberCell(result->standardError);
  } else {
    emptyCell();
    emptyCell();
  }
  if (result != nullptr && result->interval) {
    numberCell(result->interval->lower);
    numberCell(result->interval->upper);
  } else {
    emptyCell();
    emptyCell();
  }
  numberCell(record.level);
  endRow(record);
}

void DelimitedWriter::writeOrderRows(const DataSetRecord& record) {
  if (!record.result) {
    startRow(record);
    for (int cell = 0; cell < 5; ++cell) emptyCell();
    endRow(record);
    return;
  }
  for (const OrderRecord& order : record.orders) {
    startRow(record);
    integerCell(order.k);
    numberCell(order.estimate);
    numberCell(order.standardError);
    numberCell(order.statistic);
    numberCell(order.probability);
    endRow(record);
  }
}

void DelimitedWriter::startRow(const DataSetRecord& record) {
  line_.clear();
  appendInteger(line_, record.number);
  textCell(record.title);
}

void DelimitedWriter::endRow(const DataSetRecord& record) {
  textCell(record.status);
  textCell(record.message);
  line_ += '\n';
  output_.writeBytes(line_);
}

void DelimitedWriter::textCell(std::string_view text) {
  line_ += delimiter_;
  if (delimiter_ == '\t') {
    for (const char c : text) line_ += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return;
  }
  if (!needsQuotes(text)) {
    line_ += text;
    return;
  }
  line_ += '"';
  for (const char c : text) {
    if (c == '"') line_ += '"';
    line_ += c;
  }
  line_ += '"';
}

void DelimitedWriter::numberCell(double value) {
  line_ += delimiter_;
  appendShortest(line_, value);
}

void DelimitedWriter::integerCell(std::int64_t value) {
  line_ += delimiter_;
  appendInteger(line_, value);
}

void DelimitedWriter::emptyCell() { line_ += delimiter_; }

}  // namespace jkspecies
