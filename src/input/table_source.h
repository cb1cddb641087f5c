// Data sets from a table as users hold it: a header row, then one row per
// sample (incidence) or per site (abundance), comma-separated, or tab-separated
// when the header's first line holds a tab and no comma; RFC 4180 quotes; CR
// LF or LF line ends; a UTF-8 byte-order mark before the header is skipped, and
// so are empty lines. The first column names the row; every other column,
// except the group column, is a species. A cell is a whole number of at least
// 0 in decimal digits, blanks around it ignored; empty is 0.
//
// Incidence: one data set per value of the group column, in order of first
// appearance and titled with it; without a group column the whole table is one
// data set, titled with the input's name. S is the number of species present
// (> 0) in at least one of its samples, f_i the number present in exactly i of
// them, t the number of its samples, at most 50 (species in more samples count
// in S only). All of them come once the whole table has been read.
// Abundance: one data set per row, titled with its first cell and handed out
// as soon as the row has been read; f_i the species with exactly i
// individuals, S those with at least one, t the largest count, at most 50.
//
// Transposed tables have species as rows and samples or sites as columns: the
// header names the samples (its first cell labels the species column), each
// further row is a species named by its first cell. Transposed incidence
// counts, per species, the samples of each data set it is present in; there
// the group column is a row, named by its first cell, that gives each sample's
// group and comes before the species rows. Transposed abundance gives one data
// set per column, titled with its header cell. Titles are cut to 80 bytes.
//
// Memory grows with species x data sets, never with the number of rows.
// Failures throw FatalDiagnostic naming the physical input line (counted from
// 1, line ends inside quoted cells too) that the offending cell or row ends
// on: "TB-01" a cell that is not a whole number of at least 0, "TB-02" a table
// of the wrong shape (a row with more or fewer cells than the header, a
// misplaced quote, a cell of more than 1 MiB, no header row, a group column or
// row that is not there or comes too late); "IO-09" when the source cannot be
// read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"

namespace jkspecies {

enum class TableKind { kIncidence, kAbundance };

struct TableOptions {
  TableKind kind = TableKind::kIncidence;
  std::optional<std::string> groupColumn;  // incidence only; matched exactly
  bool transposed = false;
  std::string inputName = "standard input";  // the title of an ungrouped incidence table
};

class TableSource : public DataSetSource {
 public:
  TableSource(ByteSource& input, TableOptions options);
  ~TableSource() override;
  TableSource(const TableSource&) = delete;
  TableSource& operator=(const TableSource&) = delete;

  bool next(DataSet& dataSet) override;

  // For an abundance table of a site per row, the line the last row ended on;
  // none for the others, whose data sets are no rows of their own.
  std::optional<std::int64_t> lastLine() const override;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace jkspecies
