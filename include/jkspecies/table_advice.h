// What the R and Python packages say of a table they are handed that reads
// but looks wrong, by the rules of table_checks.h, as the program's table
// reader says it of a file, each text naming the row or column as the
// caller holds the table and saying what to do in the package's words: a
// species named as metadata, a constant column, a column of counts in a
// table of presences, a last sample named or summed as a total, and a table
// of presences whose rows (or columns) are likely its species. The counts
// are looked at over the first samples only, up to kWatchedCells cells, so
// that the checks cost next to nothing beside the table's tally; the names
// over the whole table. The texts go into the call's one warning
// (CallWarning::noteTable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

// What a table's counts say (ColumnChecks with its default cap: the
// packages hand in exact counts), samples as rows of the checks and species
// as their columns, over the first samples.
struct CountChecks {
  // The most cells looked at, in whole samples: at least the first sample.
  static constexpr std::uint64_t kWatchedCells = std::uint64_t{1} << 16;

  std::size_t samples = 0;
  std::size_t species = 0;
  bool incidence = false;
  bool samplesAreRows = true;  // as the caller holds the table (CountLines)
  std::size_t watched = 0;     // the first samples looked at
  // The species (from 0) of the same count above 1 in every sample looked
  // at (ColumnChecks::constantColumns).
  std::vector<std::size_t> constant;
  // Of incidence: the species of counts above 1 where the others hold 0 and
  // 1 alone (ColumnChecks::columnsAboveOne), of five samples or more (in
  // fewer, a species absent from them looks like one of presences).
  std::vector<std::size_t> aboveOne;
  // Whether the last sample is the sum of those before it, where every
  // sample was looked at (ColumnChecks::lastRowIsSum).
  bool lastIsSum = false;
};

// The checks of `table`'s counts, read as TableTally reads them: to be
// called once its tally finds every cell a count (a cell that is none counts
// as 0 here). Requires a table that TableTally finds no fault in.
CountChecks checkCounts(const CountLines& table, bool incidence);

// How the caller names its table's parts and says what to do with them.
struct TableNaming {
  // Each species' name, in order, or none where the table names none; a
  // species of an empty name is named by its place.
  std::span<const std::string_view> species;
  // Each species' row or column among the caller's (from 0; a group column
  // taken out leaves a gap), or none where species j is at j.
  std::span<const std::size_t> speciesAt;
  // The number of the first row or column, as the caller counts them
  // (R 1, Python 0): an unnamed species' column is named by it.
  std::size_t firstNumber = 1;
  // The last sample's name, where the table names its samples.
  std::optional<std::string_view> lastSampleName;
  // The last sample's row or column in the caller's words ("row 12 of x").
  std::string_view lastSample;
  // The table, as the call names it: "x", "the table".
  std::string_view table;
  // The argument that reads a table the other way (`samples = "columns"`
  // for a table whose samples are its rows, `samples = "rows"` for the
  // other); empty where the table says itself where its samples are.
  std::string_view otherWay;
  // Whether the samples fall in groups (a group column or argument).
  bool grouped = false;
};

// The advice for a table of `counts`, named by `naming`: each text ended by
// a line feed, in order: each species named as metadata, each constant
// species, each species of counts in a table of presences (these three "drop
// it from x"; of the last two, five named and the rest counted in one text), the last sample named
// or summed as a total ("delete row 12 of x"), and of incidence a table of more samples than
// species that are likely its species, as the program decides it
// (likelySpeciesAsSamples), with naming.otherWay to give. Empty for a table
// that looks right.
std::string tableAdvice(const CountChecks& counts, const TableNaming& naming);

}  // namespace jkspecies
