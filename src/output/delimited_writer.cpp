#include "output/delimited_writer.h"

#include "base/shortest_number.h"

namespace jkspecies {

namespace {

bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

DelimitedWriter::DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows,
                                 double level)
    : output_(output),
      delimiter_(delimiter == Delimiter::kComma ? ',' : '\t'),
      rows_(rows),
      level_(level) {
  std::string header;
  const auto columns = rows == RowsPer::kDataSet ? std::span<const Column>(kSummaryColumns)
                                                 : std::span<const Column>(kOrderColumns);
  for (const Column& column : columns) {
    if (!header.empty()) header += delimiter_;
    header += column.name;
  }
  output_.writeBytes(header + "\n");
}

void DelimitedWriter::write(const DataSetResult& result) {
  const SummaryFields fields = summaryFields(result, level_);
  if (rows_ == RowsPer::kDataSet) {
    writeRow(summaryCells(fields));
    return;
  }
  forEachOrderCells(result, fields, [this](const auto& cells) { writeRow(cells); });
}

void DelimitedWriter::writeRow(std::span<const Cell> cells) {
  line_.clear();
  for (const Cell& cell : cells) {
    if (&cell != cells.data()) line_ += delimiter_;
    if (const auto* integer = std::get_if<std::int64_t>(&cell)) {
      appendInteger(line_, *integer);
    } else if (const auto* number = std::get_if<double>(&cell)) {
      appendShortest(line_, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&cell)) {
      textCell(*text);
    }
  }
  line_ += '\n';
  output_.writeBytes(line_);
}

void DelimitedWriter::textCell(std::string_view text) {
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

}  // namespace jkspecies
