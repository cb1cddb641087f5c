// Data sets from a long table, as tidy R and pandas hold a community: a
// header, then one row per sample and species, named by the cells of the
// sample and species columns, with the count in the count column, or
// without one a count of 1 (an individual, or a presence). Rows come in any
// order; a (sample, species) pair given in several rows has their counts
// added (abundance), or is present once (incidence). Other columns are left
// aside. The table is delimited and quoted as every table (input/csv_lines.h).
//
// Abundance gives one data set per sample, titled with its name; incidence
// the whole table, titled with the input's name, its samples K the distinct
// samples its rows name. With a group column (TableOptions::groupColumn),
// one data set per group, titled with it, its samples those its rows name
// (abundance: pooled, each species' counts added); every row of a sample
// must name the same group. Data sets come in order of first appearance.
// A sample is known by its rows alone: one whose rows all count 0 is a
// sample all the same, one without a row is none.
//
// Memory grows with the distinct (sample, species) pairs with a count, 12
// bytes each (twice that at most, as they are merged while the table is
// read), and with the names of the samples, species and groups.
//
// Failures throw FatalDiagnostic naming the input line: "TB-01" a count cell
// that is not a whole number of at least 0; "TB-02" a named column that is
// not there (a hint lists the header's), a row with more or fewer cells than
// the header, a sample whose rows name two groups (naming both lines), no
// header row, and what the table reader throws; "IO-09" when the source
// cannot be read; "IO-12" when memory runs out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"
#include "input/table_source.h"

namespace jkspecies {

struct LongTableColumns {
  std::string sample;
  std::string species;
  std::optional<std::string> count;  // none: each row counts 1
};

class LongTableSource : public DataSetSource {
 public:
  // Reads `input` at the first next(), whole. The options' id and drop
  // columns and transposition have no meaning here.
  LongTableSource(ByteSource& input, TableOptions options, LongTableColumns columns);
  ~LongTableSource() override;
  LongTableSource(const LongTableSource&) = delete;
  LongTableSource& operator=(const LongTableSource&) = delete;

  bool next(DataSet& dataSet) override;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace jkspecies
