// Data sets from a BIOM 1.0 file: one JSON object whose "rows" are the
// observations (the species) and whose "columns" are the samples, each with
// an "id" and "metadata", and whose "data" holds the counts, as a dense
// matrix (one array per observation) or a sparse one ([row, column, count]
// entries), as "matrix_type" says, of the "shape" [observations, samples].
// Its keys may come in any order. The JSON is read as a stream of events
// (nlohmann-json's SAX interface): what is kept is the ids, the --group
// field of each sample's metadata, and the nonzero counts, 12 bytes each,
// never the whole document.
//
// Abundance gives one data set per sample, titled with its id, in the order
// of the columns; incidence the whole table, titled with the input's name,
// with its samples K. With a group (TableOptions::groupColumn, a sample
// metadata field), one data set per value of the field, in order of first
// appearance, its samples those of the value (abundance: pooled, each
// observation's counts added).
//
// Failures throw FatalDiagnostic: "TB-01" a count that is not a whole number
// of at least 0, naming the observation, the sample and the input line;
// "TB-02" a sample without the group field, or whose value is a list or an
// object; "TB-03" JSON that is broken or cut short, or that holds no BIOM
// table (keys missing, a shape that the rows, columns or data do not fit).
// A failure of the source throws its InputError; memory that runs out,
// std::bad_alloc.
#pragma once

#include <memory>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"
#include "input/table_source.h"

namespace jkspecies {

class BiomJsonSource : public DataSetSource {
 public:
  // Reads `input` at the first next(), whole.
  BiomJsonSource(ByteSource& input, TableOptions options);
  ~BiomJsonSource() override;
  BiomJsonSource(const BiomJsonSource&) = delete;
  BiomJsonSource& operator=(const BiomJsonSource&) = delete;

  bool next(DataSet& dataSet) override;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace jkspecies
