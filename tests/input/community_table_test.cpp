/*
 * Checks that a community table gives the same data sets whatever its layout and however its bytes
 * arrive. The first bytes tell the layout; readCommunity then runs text from memory through a
 * CommunityTableSource and returns the data sets or the failure as one SourceOutcome, which the
 * tests compare whole. QIIME's layout is held against the plain transposed table it amounts to,
 * and a BIOM file against the options that do not apply to it. The last test compares chunks read
 * on threads with a plain read of the same table.
 */
#include "input/community_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/source_outcome.h"
#include "input/warnings.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::readAllDataSets;
using testing_support::SourceOutcome;

// Blanks and a byte-order mark may come before the sign that tells the layout, and a comment line
// alone settles nothing: what follows it decides between QIIME's table and a delimited one.
TEST(LayoutOfTest, TellsTheLayoutByTheFirstBytes) {
  struct Case {
    std::string start;
    TableLayout layout;
  };
  // The HDF5 case gives its length, 8 bytes of signature and 3 zeros, because a string made from
  // the bare literal would end at the first zero.
  const Case cases[] = {
      {std::string("\x89HDF\r\n\x1a\n\0\0\0", 11), TableLayout::kBiomHdf5},
      {"\x89HDF", TableLayout::kDelimited},  // the input ends there
      {"{\"id\": null}", TableLayout::kBiomJson},
      {" \r\n\t{", TableLayout::kBiomJson},
      {"\xEF\xBB\xBF{", TableLayout::kBiomJson},
      {"#OTU ID\ts1\n", TableLayout::kQiime},
      {"\xEF\xBB\xBF#OTU ID\ts1\n", TableLayout::kQiime},
      {"# Constructed from biom file\n#OTU ID\ts1\n", TableLayout::kQiime},
      {"# Constructed from biom file\r\n#OTU ID\ts1\r\n", TableLayout::kQiime},
      {"# a comment\nsite,a\n", TableLayout::kDelimited},
      {"#OTU\n", TableLayout::kDelimited},
      {"site,a,b\n", TableLayout::kDelimited},
      {"", TableLayout::kDelimited},
  };
  for (const Case& c : cases) EXPECT_EQ(layoutOf(c.start), c.layout) << c.start;
}

// The options are a copy, so setting the warnings here leaves the caller's options alone, and it
// replaces whatever pointer they held, with null unless one is passed.
SourceOutcome readCommunity(const std::string& input, CommunityTableOptions options,
                            std::size_t chunk, Warnings* warnings = nullptr) {
  MemorySource source(input, chunk);
  options.table.warnings = warnings;
  CommunityTableSource table(source, options);
  return readAllDataSets(table);
}

CommunityTableOptions abundance() {
  CommunityTableOptions options;
  options.table.kind = TableKind::kAbundance;
  return options;
}

// QIIME's export of a BIOM table: a comment, "#OTU ID", counts written as
// floats, a taxonomy column whose cells hold commas and semicolons.
const std::string kQiimeTable =
    "# Constructed from biom file\n"
    "#OTU ID\tS1\tS2\ttaxonomy\n"
    "O1\t0.0\t2.0\tk__A; p__B, c__C\n"
    "O2\t5.0\t1.0\tk__A; p__D\n"
    "O3\t1.0\t1.0\tk__A\n";

TEST(CommunityTableSourceTest, ReadsQiimesTableAsTheTransposedTableItIs) {
  const std::string plain =
      "species,S1,S2\n"
      "O1,0,2\n"
      "O2,5,1\n"
      "O3,1,1\n";
  CommunityTableOptions transposed = abundance();
  transposed.table.transposed = true;
  // Reads of one byte split every token, reads of seven split some, and 4096 is more than the
  // whole table.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(chunk);
    const SourceOutcome expected = readCommunity(plain, transposed, chunk);
    ASSERT_EQ(expected.dataSets.size(), 2u);
    EXPECT_EQ(readCommunity(kQiimeTable, abundance(), chunk), expected);
    // Without the comment, and with --transpose given all the same.
    EXPECT_EQ(readCommunity(kQiimeTable.substr(kQiimeTable.find('\n') + 1), transposed, chunk),
              expected);
  }
}

TEST(CommunityTableSourceTest, KeepsTheLineNumbersAfterQiimesComment) {
  std::string table = kQiimeTable;
  table.replace(table.find("1.0\tk__A\n"), 3, "1.5");
  EXPECT_EQ(readCommunity(table, abundance(), 5).failure,
            "TB-01 cell \"1.5\" in column \"S2\" is not a whole number of at least 0 on input "
            "line 5");
}

TEST(CommunityTableSourceTest, WarnsOfTableOptionsThatABiomFileLeavesAside) {
  const std::string biom =
      R"({"format": "Biological Observation Matrix 1.0.0", "matrix_type": "dense", "shape": [1, 1],)"
      R"( "rows": [{"id": "O1"}], "columns": [{"id": "S1"}], "data": [[2]]})";
  MemorySink errors;
  Warnings warnings(&errors, &errors);
  CommunityTableOptions options = abundance();
  options.table.dropColumns = {"x"};
  options.table.transposed = true;
  options.table.inputShown = "\"t.biom\"";
  const SourceOutcome outcome = readCommunity(biom, options, 3, &warnings);
  warnings.flush();
  EXPECT_EQ(outcome.failure, "");
  ASSERT_EQ(outcome.dataSets.size(), 1u);
  EXPECT_EQ(outcome.dataSets[0].title, "S1");
  EXPECT_EQ(errors.bytes(),
            "jkspecies: warning: \"t.biom\": --drop and --transpose mean nothing for a BIOM file, "
            "whose observations are the species: left aside\n");
  // Columns of a long table are refused outright, unlike the two options above, which only bring a
  // warning and still let the table be read.
  options.longTable = LongTableColumns{"s", "x", std::nullopt};
  EXPECT_EQ(readCommunity(biom, options, 3).failure,
            "TB-02 the input is a BIOM file, not a long table: leave out --sample, --species and "
            "--count");
}

// A regular file's bytes, counting the bytes its chunks' threads read ahead.
class CountingFile : public MemorySource {
 public:
  explicit CountingFile(std::string_view bytes) : MemorySource(bytes, 4096, true) {}
  // Adds the bytes actually delivered, which may be fewer than the buffer holds near the end of
  // the input.
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    const std::size_t count = MemorySource::readAhead(ahead, buffer);
    readAhead_ += count;
    return count;
  }
  std::size_t bytesReadAhead() const { return readAhead_; }

 private:
  // Atomic because several threads may be reading ahead at once.
  std::atomic<std::size_t> readAhead_ = 0;
};

// A table from a regular file is read in chunks on threads, each reading its
// own stretch after the first bytes that told the layout, and gives what a
// pipe gives: sites by species, and samples grouped.
TEST(CommunityTableSourceTest, ReadsARegularFileInChunksOnThreads) {
  constexpr int kSpecies = 80;
  std::string header = "site,plot";
  for (int j = 0; j < kSpecies; ++j) (header += ",sp") += std::to_string(j);
  std::string table = header + "\n";
  for (int i = 0; i < 60; ++i) {
    (((table += 's') += std::to_string(i)) += ",p") += std::to_string(i % 4);
    // Along a row the remainder runs through all five values, so two cells in five are 1 and each
    // site has 32 of the 80 species; no data set is empty.
    for (int j = 0; j < kSpecies; ++j) table += (i * 7 + j * 3) % 5 < 2 ? ",1" : ",0";
    table += "\n";
  }
  for (const bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "grouped" : "by sites");
    // Made afresh on each pass, so the threads and chunk size set further down never reach the
    // plain read that gives the expected outcome.
    CommunityTableOptions options = abundance();
    if (grouped) {
      options.table.kind = TableKind::kIncidence;
      options.table.groupColumn = "plot";
    } else {
      // Left in, the plot names would be read as counts of a species and fail.
      options.table.dropColumns = {"plot"};
    }
    const SourceOutcome expected = readCommunity(table, options, 4096);
    ASSERT_EQ(expected.failure, "");
    ASSERT_EQ(expected.dataSets.size(), grouped ? 4u : 60u);
    options.table.threads = 4;
    // A row takes about 167 bytes, so chunks of 256 begin and end inside rows, and the table of
    // some 10400 bytes needs about 40 of them.
    options.table.chunkBytes = 256;
    CountingFile file(table);
    CommunityTableSource source(file, options);
    EXPECT_EQ(readAllDataSets(source), expected);
    // Equal outcomes alone would also come from a reader that ignored the threads and read
    // straight through; this shows that more than half of the bytes came by reading ahead.
    EXPECT_GT(file.bytesReadAhead(), table.size() / 2);
  }
}

}  // namespace
}  // namespace jkspecies
