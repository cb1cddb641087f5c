/*
 * Runs small tables with one row per sample and species through LongTableSource and compares the
 * data sets and the final failure with an outcome written out by hand. readLong() turns a LongCase
 * into options and an in-memory source, and readAllDataSets() drains the table. Most cases read
 * the same rows, by sample, by site or whole, with or without the count column, so they differ in
 * how those rows are pooled.
 */
#include "input/long_table_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/source_outcome.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::readAllDataSets;
using testing_support::SeenDataSet;
using testing_support::SourceOutcome;

// Without `group`, abundance gives a data set per sample and incidence one for the whole table.
// Without `count`, a row stands for one individual or one presence.
struct LongCase {
  const char* name;
  TableKind kind;
  std::optional<std::string> group;
  std::optional<std::string> count;
  std::string table;
  SourceOutcome expected;
};

SourceOutcome readLong(const LongCase& c, std::size_t chunk) {
  TableOptions options;
  options.kind = c.kind;
  options.groupColumn = c.group;
  options.incidenceForm = CoefficientForm::kLimit;
  // The title of the data set that an ungrouped incidence table gives.
  options.inputName = "long.csv";
  MemorySource source(c.table, chunk);
  LongTableSource table(source, options, {"sample", "species", c.count});
  return readAllDataSets(table);
}

// Rows in any order, a pair given twice, a count of 0, another column.
const std::string kRows =
    "species,note,sample,n,site\n"
    "b,x,s2,2,oak\n"
    "a,,s1,1,oak\n"
    "c,x,s3,0,hay\n"
    "a,,s2,1,oak\n"
    "b,,s1,1,oak\n"
    "b,,s1,2,oak\n"
    "d,,s3,4,hay\n";

TEST(LongTableSourceTest, GivesTheDataSetsOfTheRowsWhateverTheirOrder) {
  const LongCase cases[] = {
      // s2: a 1, b 2; s1: a 1, b 3; s3: d 4 (c's 0 is no count).
      {"abundance by sample",
       TableKind::kAbundance,
       std::nullopt,
       "n",
       kRows,
       {{{"s2", 2, 2, {1, 1}, std::nullopt},
         {"s1", 2, 3, {1, 0, 1}, std::nullopt},
         {"s3", 1, 4, {0, 0, 0, 1}, std::nullopt}},
        ""}},
      // Each row one individual: s1 has b twice.
      {"abundance, a row each",
       TableKind::kAbundance,
       std::nullopt,
       std::nullopt,
       kRows,
       {{{"s2", 2, 1, {2}, std::nullopt},
         {"s1", 2, 2, {1, 1}, std::nullopt},
         {"s3", 2, 1, {2}, std::nullopt}},
        ""}},
      // oak: a 2, b 5 pooled; hay: d 4.
      {"abundance by site",
       TableKind::kAbundance,
       "site",
       "n",
       kRows,
       {{{"oak", 2, 5, {0, 1, 0, 0, 1}, std::nullopt}, {"hay", 1, 4, {0, 0, 0, 1}, std::nullopt}},
        ""}},
      // Three samples; a in 2, b in 2, d in 1.
      {"incidence, the whole table",
       TableKind::kIncidence,
       std::nullopt,
       "n",
       kRows,
       {{{"long.csv", 3, 3, {1, 2, 0}, 3}}, ""}},
      // Without counts every row is a presence, c's too.
      {"incidence, presences",
       TableKind::kIncidence,
       std::nullopt,
       std::nullopt,
       kRows,
       {{{"long.csv", 4, 3, {2, 2, 0}, 3}}, ""}},
      {"incidence by site",
       TableKind::kIncidence,
       "site",
       "n",
       kRows,
       {{{"oak", 2, 2, {0, 2}, 2}, {"hay", 1, 1, {1}, 1}}, ""}},
      {"a sample in two groups",
       TableKind::kIncidence,
       "site",
       "n",
       kRows + "e,,s1,1,hay\n",
       {{},
        "TB-02 sample \"s1\" is in group \"oak\" on input line 3 but in group \"hay\" on input "
        "line 9: a sample belongs to one group"}},
      {"a count that is no count",
       TableKind::kAbundance,
       std::nullopt,
       "n",
       "sample,species,n\ns1,a,2.5\n",
       {{},
        "TB-01 cell \"2.5\" in column \"n\" is not a whole number of at least 0 on input line 2"}},
      {"a row too short",
       TableKind::kAbundance,
       std::nullopt,
       "n",
       "sample,species,n\ns1,a\n",
       {{}, "TB-02 input line 2 has 2 cells where the header has 3"}},
      {"no count column",
       TableKind::kAbundance,
       std::nullopt,
       "reads",
       kRows,
       {{}, "TB-02 no column \"reads\" in the header on input line 1"}},
      {"no header",
       TableKind::kAbundance,
       std::nullopt,
       std::nullopt,
       "",
       {{}, "TB-02 the input holds no header row"}},
      {"a header alone",
       TableKind::kIncidence,
       std::nullopt,
       std::nullopt,
       "sample,species\n",
       {{{"long.csv", 0, 0, {}, 0}}, ""}},
  };
  for (const LongCase& c : cases) {
    // Reads of one byte part every cell and line end from its neighbours, while 4096 bytes take a
    // whole table at once: the outcome must be the same.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      EXPECT_EQ(readLong(c, chunk), c.expected) << c.name << ", chunks of " << chunk;
    }
  }
}

}  // namespace
}  // namespace jkspecies
