// Data sets from a table as users hold it: a header row, then one row per
// sample (incidence) or per site (abundance), delimited by commas, tabs or
// semicolons (chosen from the header line, or forced); RFC 4180 quotes; CR LF
// or LF line ends; a UTF-8 byte-order mark before the header is skipped, and
// so are empty lines and rows whose every cell is empty (one warning counts
// them). The id column (the first, or the one named) names the row; dropped,
// the rows are numbered from 1; the group column, if named, splits the rows
// into data sets, its values without blanks around them, quoted or not;
// columns named to drop are left out, and so is a first column with an empty
// header cell (R's row names) where another column is the id; every other
// column is a species. What looks wrong although it reads is warned of
// (table_pitfalls.h). A cell is a whole number of at least 0 in decimal digits, perhaps
// with a point and zeros after it, blanks around it ignored; empty is 0.
//
// Incidence: one data set per value of the group column, in order of first
// appearance and titled with it; without a group column the whole table is one
// data set, titled with the input's name. S is the number of species present
// (> 0) in at least one of its samples, f_i the number present in exactly i of
// them, t the number of its orders (TableOptions::incidenceForm), at most 50
// (species in more samples count in S only); its samples K are the data set's
// too. All of them come once the whole table has been read.
// Abundance: one data set per row, titled with its id cell and handed out as
// soon as the row has been read; f_i the species with exactly i individuals,
// S those with at least one, t the largest count, at most 50. With a group
// column, one data set per group, each species' counts added over its rows.
//
// Transposed tables have species as rows and samples or sites as columns: the
// header names the samples (its id cell labels the species column), each
// further row is a species named by its id cell. Transposed incidence counts,
// per species, the samples of each data set it is present in; there the group
// column is a row, named by its id cell, that gives each sample's group and
// comes before the species rows. Transposed abundance gives one data set per
// column, titled with its header cell, or with a group row one per group, its
// sites pooled. Titles are cut to 80 bytes.
//
// From a regular file, and with more than one of TableOptions::threads, the
// rows of the layouts of a row per sample or site (all but the transposed)
// are read on worker threads, each reading its own stretches of the file
// (table_chunks.h), and their counts merged in order; a stretch that holds
// anything but the usual (a failure, a hint) is read again in turn, so that
// nothing read, warned of or reported depends on the threads.
//
// Memory grows with species x data sets, never with the number of rows: the
// header costs its text and about 9 bytes a column, a transposed abundance
// table one count per (site, class) that occurs, and each thread reading
// rows a chunk or two of 2 MiB and their counts. Failures throw
// FatalDiagnostic naming the physical input line (counted from 1, line ends
// inside quoted cells too) that the offending cell or row ends on: "TB-01" a
// cell that is not a whole number of at least 0, "TB-02" a table of the wrong
// shape (a row with more or fewer cells than the header, a header of one
// column over rows of several fields, a misplaced quote, a cell of more than
// 1 MiB, no header row, a named column or a group row that is not there or
// comes too late); "IO-09" when the source cannot be read; "IO-12" when
// memory runs out. Warnings of tables that read but look wrong, and hints
// beside failures, go to the options' Warnings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"
#include "input/warnings.h"

namespace jkspecies {

enum class TableKind { kIncidence, kAbundance };

struct TableOptions {
  TableKind kind = TableKind::kIncidence;
  // Names are matched exactly, case included.
  std::optional<std::string> groupColumn;  // a column, or with `transposed` a row
  std::optional<std::string> idColumn;     // the first column when none
  // Each entry a column's name, or names separated by commas.
  std::vector<std::string> dropColumns;
  std::optional<char> delimiter;  // ',', '\t' or ';'; chosen from the header when none
  bool transposed = false;
  // QIIME's layout, a "#OTU ID" header over features as rows (with
  // `transposed`): a last column "taxonomy" holds no sample, and the layout
  // is known to be features by samples, so that the table's shape warns of
  // nothing.
  bool qiimeLayout = false;
  // Incidence: the form whose orders t counts, min(K, 50) for the limit,
  // min(K - 1, 50) for the finite form of K samples.
  CoefficientForm incidenceForm = CoefficientForm::kLimit;
  std::string inputName = "standard input";   // the title of an ungrouped incidence table
  std::string inputShown = "standard input";  // the input as messages name it
  Warnings* warnings = nullptr;               // table warnings and hints; none when null
  // The threads that may read the rows of a table from a regular file, a
  // chunk of rows each (incidence, and abundance by row); with 1 the rows
  // are read in turn, on no thread but the caller's. Nothing read depends
  // on them.
  std::size_t threads = 1;
  // The bytes of such a chunk, for tests; 0 for the reader's own choice.
  std::size_t chunkBytes = 0;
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
