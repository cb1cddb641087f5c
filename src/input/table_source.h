// Data sets from a table as users hold it: a header row, then one row per
// sample (incidence) or per site (abundance), comma-separated, or tab-separated
// when the header holds a tab and no comma; RFC 4180 quotes; CR LF or LF line
// ends. The first column names the row; every other column, except the group
// column, is a species. A cell is a whole number of at least 0; empty is 0.
//
// Incidence: one data set per value of the group column, in order of first
// appearance and titled with it; without a group column the whole table is one
// data set, titled with the input's name. S is the number of species present
// (> 0) in at least one of its samples, f_i the number present in exactly i of
// them, t the number of its samples, at most 50 (species in more samples count
// in S only). Abundance: one data set per row, titled with its first cell;
// f_i the species with exactly i individuals, S those with at least one, t the
// largest count, at most 50. Transposed tables have species as rows and
// samples or sites as columns.
//
// Memory grows with species x data sets, never with the number of rows.
// Failures throw FatalDiagnostic naming the input line: "TB-01" a cell that
// is not a whole number of at least 0, "TB-02" a table of the wrong shape.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console_io/byte_stream.h"
#include "estimation/data_set_source.h"

namespace jkspecies {

enum class TableKind { kIncidence, kAbundance };

struct TableOptions {
  TableKind kind = TableKind::kIncidence;
  std::optional<std::string> groupColumn;  // incidence only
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

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace jkspecies
