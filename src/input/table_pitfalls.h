// What makes a table that reads look wrong, beyond its shape: what its first
// bytes say the file is (a ZIP archive, as a spreadsheet's own file is, or
// UTF-16 without a byte-order mark), species columns named as metadata, and
// what the rows say (table_checks.h): a constant column, a column of counts
// in a table of presences, a last row named or summed as a total. The rows'
// values are watched over the first rows up to kWatchedCells cells, each
// handed over as it is read; the last row's name over the whole table. Each
// is one warning or hint through the table's Notices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/table_header.h"
#include "jkspecies/table_checks.h"

namespace jkspecies {

// Hints of an input that is no text table: a ZIP archive ("PK\3\4": xlsx,
// ods) or UTF-16 without a byte-order mark (every other byte 0). `first`
// holds the input's first bytes.
void hintOfFirstBytes(std::string_view first, const Notices& notices);

// The hint for a cell of a species column, named `column`, that is no
// count, where its text says what it is: a mark of presence (x, +, yes,
// present), a date, a time of day, a number with a decimal or thousands
// separator, a question mark; empty for any other. `transposed` where the
// columns are samples or sites.
std::string hintOfCell(std::string_view text, std::string_view column, bool transposed);

// Warns of each species column whose name is a usual metadata name.
void warnOfMetadataNames(const Header& header, const Columns& columns, const Notices& notices);

// Whether the species columns' names look like samples' names (a common
// stem before numbers that count up by 1: "s1", "s2"; "trap 1", "trap 2";
// "2019", "2020"), as the header of a table of species by samples has them:
// the core's rule (table_checks.h) over the species columns.
bool namesLookLikeSamples(const Header& header, const Columns& columns);

// The rows of a table of a sample or site per row, as they are read.
class RowPitfalls {
 public:
  // The most cells whose values are watched, in whole rows.
  static constexpr std::uint64_t kWatchedCells = std::uint64_t{1} << 16;

  // A part's rows (`watched` false) are watched by none.
  RowPitfalls(const Header& header, const Columns& columns, bool incidence, bool watched = true);

  // Whether the row being read is watched: each of its cells is to be given
  // to watchCell().
  bool watching() const { return watching_; }
  void watchCell(std::size_t column, std::string_view text);
  // The id cell of any row, watched or not: only its text's cells come (a
  // cell of digits names no total).
  void idCell(std::string_view text) { idTotal_ = isTotalName(text); }
  // A row, not empty, has ended on `line`.
  void rowEnd(std::int64_t line);
  // Takes over the state after the rows of `part` (read unwatched, its lines
  // counted from `firstLine`) as if read here.
  void absorb(const RowPitfalls& part, std::int64_t firstLine);
  // The warnings, once the table has ended.
  void tableEnded(const Notices& notices) const;

 private:
  const Header& header_;
  const Columns& columns_;
  const bool incidence_;
  bool watching_ = true;
  // Species columns' places in checks_, by column; emptied when the watch
  // ends.
  std::vector<std::uint32_t> dataIndex_;
  std::optional<ColumnChecks> checks_;
  std::uint64_t watchedCells_ = 0;
  std::uint64_t watchedRows_ = 0;
  bool watchedWhole_ = true;  // whether every row was watched
  void endWatch();
  std::vector<std::size_t> constant_;
  std::vector<std::size_t> aboveOne_;
  bool idTotal_ = false;
  bool lastTotal_ = false;
  std::int64_t lastLine_ = 0;
  std::uint64_t rows_ = 0;
};

}  // namespace jkspecies
