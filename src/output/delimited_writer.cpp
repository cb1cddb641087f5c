#include "output/delimited_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "base/shortest_number.h"

namespace jkspecies {

namespace {

bool needsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Whether `text` holds `c`: memchr, many bytes at a step.
bool holds(std::string_view text, char c) {
  return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr;
}

// The most bytes a cell can take, its delimiter not counted.
template <char kDelimiter>
std::size_t cellBound(std::int64_t) {
  return kIntegerCapacity;
}
template <char kDelimiter>
std::size_t cellBound(double) {
  return kShortestCapacity;
}
template <char kDelimiter>
std::size_t cellBound(std::string_view text) {
  // Quoted, every character a quote.
  return kDelimiter == ',' ? 2 * text.size() + 2 : text.size();
}
template <char kDelimiter>
std::size_t cellBound(result_fields::TextList list) {
  // "; " for each line feed; quoted, every character a quote.
  return 2 * list.texts.size() + 2;
}
template <char kDelimiter, typename T>
std::size_t cellBound(const std::optional<T>& value) {
  return value ? cellBound<kDelimiter>(*value) : 0;
}

// Writes the cell from `out`, which has room for cellBound of it; returns
// the end of what it wrote.
template <char kDelimiter>
char* writeCell(char* out, std::int64_t value, RepeatedNumber&) {
  return writeInteger(out, value);
}
// The text of a column's number is kept once it has come twice in a row,
// and copied while it repeats, as the level and alpha do in every row.
// Reading back a text just written costs a stall, so a column whose numbers
// change keeps only their bits.
template <char kDelimiter>
char* writeCell(char* out, double value, RepeatedNumber& last) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (bits != last.bits) [[likely]] {
    last.bits = bits;
    last.size = 0;
    return writeShortest(out, value);
  }
  if (last.size != 0) {
    std::memcpy(out, last.text.data(), kShortestCapacity);  // the cell has that room
    return out + last.size;
  }
  char* end = writeShortest(out, value);
  last.size = static_cast<std::uint8_t>(end - out);
  std::memcpy(last.text.data(), out, kShortestCapacity);
  return end;
}
template <char kDelimiter>
char* writeCell(char* out, std::string_view text, RepeatedNumber&) {
  if constexpr (kDelimiter == '\t') {
    for (const char c : text) *out++ = (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    return out;
  } else {
    if (!needsQuotes(text)) {
      // An empty cell's view may hold no pointer, which memcpy must not get.
      if (!text.empty()) std::memcpy(out, text.data(), text.size());
      return out + text.size();
    }
    *out++ = '"';
    for (const char c : text) {
      if (c == '"') *out++ = '"';
      *out++ = c;
    }
    *out++ = '"';
    return out;
  }
}

// A text as writeCell writes the texts' (a text of them, without its line
// feed), the quotes doubled where `quoted`.
template <char kDelimiter>
char* writeText(char* out, std::string_view text, bool quoted) {
  const bool changes =
      kDelimiter == '\t' ? holds(text, '\t') || holds(text, '\r') : quoted && holds(text, '"');
  if (!changes) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  for (const char c : text) {
    if constexpr (kDelimiter == '\t') {
      *out++ = (c == '\t' || c == '\r') ? ' ' : c;
    } else {
      if (c == '"') *out++ = '"';
      *out++ = c;
    }
  }
  return out;
}

// The texts joined by "; ", as one cell: quoted as a text is, a line feed
// between two texts written as "; ". Each text is found and copied whole:
// warnings are long, and most rows of some inputs have them.
template <char kDelimiter>
char* writeCell(char* out, result_fields::TextList list, RepeatedNumber&) {
  std::string_view texts = list.texts;
  if (!texts.empty() && texts.back() == '\n') texts.remove_suffix(1);
  const bool quoted =
      kDelimiter == ',' && (holds(texts, ',') || holds(texts, '"') || holds(texts, '\r'));
  if (quoted) *out++ = '"';
  for (std::size_t at = 0; at < texts.size();) {
    const std::size_t end = std::min(texts.find('\n', at), texts.size());
    out = writeText<kDelimiter>(out, texts.substr(at, end - at), quoted);
    if (end == texts.size()) break;
    *out++ = ';';
    *out++ = ' ';
    at = end + 1;
  }
  if (quoted) *out++ = '"';
  return out;
}

template <char kDelimiter, typename T>
char* writeCell(char* out, const std::optional<T>& value, RepeatedNumber& last) {
  return value ? writeCell<kDelimiter>(out, *value, last) : out;
}

// Writes the cells that `forEachCell` gives from `out`, each followed by the
// delimiter but the last by the line feed; returns the end of the line.
// `repeated` holds the last number of each column.
template <char kDelimiter, typename ForEachCell>
char* writeCells(char* out, const ForEachCell& forEachCell, std::span<RepeatedNumber> repeated) {
  std::size_t column = 0;
  forEachCell([&out, &column, repeated](const auto& value) {
    out = writeCell<kDelimiter>(out, value, repeated[column++]);
    *out++ = kDelimiter;
  });
  out[-1] = '\n';
  return out;
}

}  // namespace

DelimitedWriter::DelimitedWriter(RecordWriter& output, Delimiter delimiter, RowsPer rows)
    : output_(output), delimiter_(delimiter), rows_(rows) {}

void DelimitedWriter::writeHeader() {
  const char separator = delimiter_ == Delimiter::kComma ? ',' : '\t';
  std::string header;
  const auto columns = rows_ == RowsPer::kDataSet
                           ? std::span<const result_fields::Column>(kSummaryColumns)
                           : std::span<const result_fields::Column>(kOrderColumns);
  for (const result_fields::Column& column : columns) {
    if (!header.empty()) header += separator;
    header += column.name;
  }
  output_.writeBytes(header + "\n");
}

void DelimitedWriter::write(const DataSetResult& result, std::string_view) {
  if (delimiter_ == Delimiter::kComma) {
    writeRows<','>(result);
  } else {
    writeRows<'\t'>(result);
  }
}

template <char kDelimiter>
void DelimitedWriter::writeRows(const DataSetResult& result) {
  if (rows_ == RowsPer::kDataSet) {
    writeRow<kDelimiter>([&result](const auto& cell) { forEachSummaryCell(result, cell); });
    return;
  }
  forEachOrderRow(result, [this, &result](const OrderRow* row) {
    writeRow<kDelimiter>([&result, row](const auto& cell) { forEachOrderCell(result, row, cell); });
  });
}

// The line is built in the output's buffer where it fits, which is all but
// a row with a text of a good part of the buffer's size.
template <char kDelimiter, typename ForEachCell>
void DelimitedWriter::writeRow(const ForEachCell& forEachCell) {
  std::size_t bound = 0;
  forEachCell([&bound](const auto& value) { bound += cellBound<kDelimiter>(value) + 1; });
  if (bound <= RecordWriter::kBufferSize) [[likely]] {
    output_.commitBytes(
        writeCells<kDelimiter>(output_.reserveBytes(bound), forEachCell, repeated_));
    return;
  }
  longLine_.resize(bound);
  const char* end = writeCells<kDelimiter>(longLine_.data(), forEachCell, repeated_);
  output_.writeBytes({longLine_.data(), end});
}

}  // namespace jkspecies
