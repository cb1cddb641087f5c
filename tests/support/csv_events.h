// What a table reader reads from some bytes, written down so that two
// readers can be compared cell by cell: the program's (input/csv_lines.h)
// and libcsv's (support/libcsv_lines.h), which the program's must match.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace jkspecies {

struct CsvEvents {
  // "cell LINE TEXT" for each cell and "row LINE" for each row end, LINE
  // the line number at the time; then "end LINE" or "failure TAG SENTENCE".
  std::vector<std::string> events;
  char delimiter = 0;
  bool utf16Mark = false;

  bool operator==(const CsvEvents&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CsvEvents& events);

// The first event where `a` and `b` differ, with both versions; empty where
// they are equal.
std::string firstDifference(const CsvEvents& a, const CsvEvents& b);

// `bytes` read by libcsv in reads of `readSize` bytes.
CsvEvents readWithLibcsv(std::string_view bytes, std::optional<char> delimiter,
                         std::size_t readSize);

// `bytes` read by the program's reader in reads of `readSize` bytes, every
// `stopEvery`-th row end stopping the feed (0: none does).
CsvEvents readWithCsvLines(std::string_view bytes, std::optional<char> delimiter,
                           std::size_t readSize, std::size_t stopEvery = 0);

}  // namespace jkspecies
