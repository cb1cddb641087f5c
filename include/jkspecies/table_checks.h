// The rules by which a table of samples or sites by species looks wrong
// although it reads: a column whose name is a usual metadata name, a row
// named as a total, and columns whose values are no species' counts (the
// same value above 1 in every row; values above 1 where every other species
// column holds 0 or 1 alone) or a last row that is the sum of the rows above
// it. The program's table reader and the R and Python packages ask the same
// rules, each saying in its own words what to do (drop the column, delete the
// row). Nothing here reads or writes: callers hand in names and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace jkspecies {

// Whether `name`'s first word (up to the first blank, '_', '-', '.', '(' or
// digit), in any case, is a usual name of a column of metadata: year, date,
// site, plot, latitude, depth, observer, notes, id and the like.
bool isMetadataName(std::string_view name);

// Whether `name`, blanks around it aside and in any case, is "total",
// "totals" or "sum": the name of a row of column sums.
bool isTotalName(std::string_view name);

// Whether `names`, two or more, look like samples' names: a common stem
// before numbers of up to 9 digits, each one more than the one before ("s1",
// "s2"; "trap 1", "trap 2"; "2019", "2020"), as the species columns of a
// table of species by samples are named.
bool namesLookLikeSamples(std::span<const std::string_view> names);

// Whether an incidence table of `samples` samples and `species` species
// likely holds species where its samples should be: more samples than
// species, and the species' names look like samples' (`alikeNames`), or
// more than 50 samples and four times as many as species, or a single
// species and no groups (one site's list of species).
bool likelySpeciesAsSamples(std::uint64_t samples, std::uint64_t species, bool alikeNames,
                            bool grouped);

// The counts of a table's species columns, row by row: their least and
// largest value, the sum of every row but the last and the last row's values,
// each held up to `cap` (larger values count as `cap`, and so does a sum past
// it), 8 bytes a column. Callers whose counts are capped already (the
// program's reader tells counts apart up to 50) pass that cap, so that a
// capped value is never taken for a value of its own.
class ColumnChecks {
 public:
  // `columns` species columns; `cap` at most 65535.
  explicit ColumnChecks(std::size_t columns, std::uint32_t cap = 65535);

  // The next row's counts, one per column, in order; rows are ended by
  // endRow(). A row may be given a cell at a time (addCell) instead.
  void addRow(std::span<const std::uint64_t> counts);
  void addCell(std::size_t column, std::uint64_t count);
  void endRow();

  std::size_t columns() const { return last_.size(); }
  std::uint64_t rows() const { return rows_; }

  // The columns (from 0) that hold the same value, from 2 up to below the
  // cap, in every row of five or more: a constant, not a species.
  std::vector<std::size_t> constantColumns() const;
  // Of incidence tables: the columns with values above 1, where they are one
  // or at most a tenth of the columns, and at least two species columns, and
  // more than half of them, hold 0 and 1 alone.
  std::vector<std::size_t> columnsAboveOne() const;
  // Whether the last row is the sum of the two or more rows above it in
  // every column, with a value above 1 somewhere (so that a row of 0 and 1
  // over rows of 0 is none).
  bool lastRowIsSum() const;

 private:
  struct Column {
    std::uint16_t least;
    std::uint16_t most;
    std::uint16_t sumAbove;  // of the rows before the last
    std::uint16_t last;      // the last row's value; the current row's while it is given
  };
  std::uint16_t held(std::uint64_t count) const;

  std::vector<Column> last_;
  std::uint16_t cap_;
  std::uint64_t rows_ = 0;
  bool rowBegun_ = false;
};

}  // namespace jkspecies
