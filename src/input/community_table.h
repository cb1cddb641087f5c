// A table of a community (--input=incidence or abundance) in whichever
// layout it comes, recognised by its first bytes: a BIOM 2.1 file (the HDF5
// signature), a BIOM 1.0 file (JSON: an object, its first byte after blanks
// a brace), QIIME's tab-separated table of features as rows (a first line
// "#OTU ID...", or a comment line such as "# Constructed from biom file"
// and then that header), or any other delimited table. Long tables, a row
// per sample and species, are named by their columns: they are never
// guessed.
//
// QIIME's table is read as the delimited table that it is, transposed
// (features as rows), tab-delimited unless a delimiter is forced, its
// comment line skipped (its line still counted) and a last "taxonomy"
// column left out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"
#include "input/long_table_source.h"
#include "input/table_source.h"

namespace jkspecies {

enum class TableLayout { kDelimited, kQiime, kBiomJson, kBiomHdf5 };

// The layout that an input beginning with `start` has. `start` holds the
// first kLayoutBytes bytes of the input, or all of it where it is shorter.
TableLayout layoutOf(std::string_view start);

// How many bytes layoutOf() looks at, at most.
inline constexpr std::size_t kLayoutBytes = std::size_t{1} << 16;

struct CommunityTableOptions {
  TableOptions table;
  // A long table's columns; none: the table is recognised by its content.
  std::optional<LongTableColumns> longTable;
  // Where libhdf5 can open the input by name, a regular file; empty where
  // there is none, and a BIOM 2.1 file is read whole from the input.
  std::string path;
};

// Reads the first bytes of the input at the first next() and from then on
// is the source of its layout. A long table that turns out to be a BIOM file
// throws FatalDiagnostic "TB-02"; options that mean nothing for a BIOM file
// (--id, --drop, --transpose, --delimiter) are warned of and left aside.
class CommunityTableSource : public DataSetSource {
 public:
  CommunityTableSource(ByteSource& input, CommunityTableOptions options);
  ~CommunityTableSource() override;
  CommunityTableSource(const CommunityTableSource&) = delete;
  CommunityTableSource& operator=(const CommunityTableSource&) = delete;

  bool next(DataSet& dataSet) override;
  std::optional<std::int64_t> lastLine() const override;

 private:
  class Replay;
  void open();

  ByteSource& input_;
  CommunityTableOptions options_;
  std::unique_ptr<Replay> replay_;
  std::unique_ptr<DataSetSource> source_;
};

}  // namespace jkspecies
