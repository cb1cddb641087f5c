/*
 * Runs a reader of BIOM tables in JSON over texts held in memory and compares what it gives with
 * results worked out by hand. Both tests go through one helper, which sets the options, drains the
 * reader and returns its data sets together with a failure text. The first test writes the same 3
 * by 3 matrix in sparse and in dense form and expects equal data sets from both; the second feeds
 * in broken or unsuitable tables and looks at the failure text alone.
 */
#include "input/biom_json_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/source_outcome.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::readAllDataSets;
using testing_support::SourceOutcome;

// Without a group an abundance table gives one data set for each sample and an incidence table a
// single one, named after the inputName set here. The chunk size goes to the memory source and
// must not affect the result.
SourceOutcome readBiom(const std::string& json, TableKind kind,
                       std::optional<std::string> group = std::nullopt, std::size_t chunk = 4096) {
  TableOptions options;
  options.kind = kind;
  options.groupColumn = std::move(group);
  options.incidenceForm = CoefficientForm::kLimit;
  options.inputName = "t.biom";
  MemorySource source(json, chunk);
  BiomJsonSource biom(source, options);
  return readAllDataSets(biom);
}

const std::string kRows = R"("rows": [{"id": "O1", "metadata": null}, {"id": "O2"}, {"id": "O3"}])";
// The samples differ in form on purpose: the metadata fields change their order, one depth is
// written 3.0 and another 3, and the last sample has its metadata before its id.
const std::string kColumns =
    R"("columns": [{"id": "S1", "metadata": {"site": "oak", "depth": 3.0}},)"
    R"( {"id": "S2", "metadata": {"depth": 3, "site": "oak"}},)"
    R"( {"metadata": {"site": "hay", "depth": 0.5}, "id": "S3"}])";
// The counts, observations by samples: O1 0 2 1, O2 5 0 0, O3 1 1 1.
const std::string kSparse =
    R"({"format": "Biological Observation Matrix 1.0.0", "matrix_type": "sparse",)"
    R"( "shape": [3, 3], "data": [[0, 1, 2.0], [0, 2, 1], [1, 0, 5], [2, 0, 1], [2, 1, 1],)"
    R"( [2, 2, 1]], )" +
    kRows + ", " + kColumns + "}";
// The same, dense, its keys in another order: the data before its type.
const std::string kDense = "{" + kColumns +
                           R"(, "data": [[0, 2, 1], [5.0, 0, 0], [1, 1, 1]], "shape": [3, 3], )" +
                           kRows + R"(, "matrix_type": "dense", "id": {"x": [1, 2]}})";

TEST(BiomJsonSourceTest, GivesTheSameDataSetsFromASparseAndADenseMatrix) {
  // S1 has the counts 0, 5 and 1: two observations present, the largest count 5, one of them seen
  // once and one five times, hence {1, 0, 0, 0, 1}. The last field is empty because abundances
  // carry no number of samples.
  const SourceOutcome bySample = {{{"S1", 2, 5, {1, 0, 0, 0, 1}, std::nullopt},
                                   {"S2", 2, 2, {1, 1}, std::nullopt},
                                   {"S3", 2, 1, {2}, std::nullopt}},
                                  ""};
  // Samples 1 and 2 at depth 3 (3.0 and 3 name one group), 3 at 0.5.
  const SourceOutcome byDepth = {{{"3", 3, 2, {2, 1}, 2}, {"0.5", 2, 1, {2}, 1}}, ""};
  // Incidence counts the samples that hold an observation: O1 is in two, O2 in one and O3 in all
  // three, so there is one observation for each of the frequencies 1, 2 and 3.
  const SourceOutcome whole = {{{"t.biom", 3, 3, {1, 1, 1}, 3}}, ""};
  for (const std::string* json : {&kSparse, &kDense}) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      SCOPED_TRACE(*json);
      EXPECT_EQ(readBiom(*json, TableKind::kAbundance, std::nullopt, chunk), bySample);
      EXPECT_EQ(readBiom(*json, TableKind::kIncidence, "depth", chunk), byDepth);
      EXPECT_EQ(readBiom(*json, TableKind::kIncidence, std::nullopt, chunk), whole);
    }
  }
}

TEST(BiomJsonSourceTest, FailsWithWhatIsWrongAndWhere) {
  const auto sparse = [](const std::string& data) {
    return "{\"format\": \"Biological Observation Matrix 1.0.0\", \"matrix_type\": \"sparse\",\n"
           "\"shape\": [3, 3], \"data\": [" +
           data + "],\n" + kRows + ",\n" + kColumns + "}";
  };
  struct Case {
    std::string json;
    std::optional<std::string> group;
    std::string failure;
  };
  // Messages number entries and samples from 1, but row indices in the data start at 0, so row 3
  // is already beyond a shape of 3. Failures that concern the table as a whole, such as a missing
  // "matrix_type", name no line.
  const Case cases[] = {
      {sparse("[0, 1, 2.5]"), std::nullopt,
       "TB-01 count \"2.5\" of observation \"O1\" in sample \"S2\" is not a whole number of at "
       "least 0 on input line 2"},
      {sparse("[0, 1, \"2\"]"), std::nullopt,
       "TB-01 count \"2\" of observation \"O1\" in sample \"S2\" is not a whole number of at "
       "least 0 on input line 2"},
      {sparse("[0, 1, null]"), std::nullopt,
       "TB-01 count \"null\" of observation \"O1\" in sample \"S2\" is not a whole number of at "
       "least 0 on input line 2"},
      {sparse("[0.5, 1, 1]"), std::nullopt,
       "TB-03 entry 1 of \"data\" has \"0.5\" for its row, which is no index on input line 2"},
      {sparse("[3, 1, 1]"), std::nullopt,
       "TB-03 entry 1 of \"data\" has row 3, beyond the 3 observations of the BIOM table's "
       "\"shape\" on input line 2"},
      {sparse("[0, 1, [1]]"), std::nullopt,
       "TB-03 an array stands where the BIOM table has a count or index on input line 2"},
      {sparse("[0, 1, 1]"), "plot",
       "TB-02 sample \"S1\" has no metadata field \"plot\" on input line 4"},
      {"{\"matrix_type\": \"sparse\", \"shape\": [1, 1], \"data\": [], \"rows\": [{\"id\": "
       "\"O1\"}], \"columns\": [{\"id\": \"S1\", \"metadata\": [\"oak\"]}]}",
       "site",
       "TB-02 the metadata of sample 1 has no field names (R's biomformat writes them so), and "
       "so no field \"site\" on input line 1"},
      {"{\"matrix_type\": \"sparse\", \"shape\": [1, 1], \"data\": [], \"rows\": [{\"id\": "
       "\"O1\"}], \"columns\": [{\"id\": \"S1\", \"metadata\": {\"site\": [\"a\", \"b\"]}}]}",
       "site",
       "TB-02 the metadata field \"site\" of sample 1 is a list, not one value that can name a "
       "group on input line 1"},
      {"{\"matrix_type\": \"dense\", \"shape\": [2, 1], \"data\": [[1]], \"rows\": [{\"id\": "
       "\"O1\"}, {\"id\": \"O2\"}], \"columns\": [{\"id\": \"S1\"}]}",
       std::nullopt, "TB-03 \"data\" holds 1 observations, where the BIOM table's \"shape\" has 2"},
      {"{\"matrix_type\": \"dense\", \"shape\": [1, 2], \"data\": [[1]], \"rows\": [{\"id\": "
       "\"O1\"}], \"columns\": [{\"id\": \"S1\"}, {\"id\": \"S2\"}]}",
       std::nullopt,
       "TB-03 entry 1 of \"data\" holds 1 counts, where the shape has 2 samples on input line 1"},
      {"{\"matrix_type\": \"dense\", \"shape\": [1, 1], \"data\": [[1]], \"rows\": [{\"id\": "
       "\"O1\"}], \"columns\": [{\"id\": \"S1\"}, {\"id\": \"S2\"}]}",
       std::nullopt, "TB-03 \"columns\" holds 2 samples, where the BIOM table's \"shape\" has 1"},
      {"{\"shape\": [1, 1], \"data\": [], \"rows\": [], \"columns\": []}", std::nullopt,
       "TB-03 the BIOM table has no \"matrix_type\""},
      {"{\"matrix_type\": \"csr\"}", std::nullopt,
       "TB-03 \"matrix_type\" is \"csr\", neither \"sparse\" nor \"dense\" on input line 1"},
      {"[1, 2]", std::nullopt,
       "TB-03 the input is not a BIOM table: the JSON is an array, not an object on input line "
       "1"},
      {"{\"shape\": [1, 1],\n\"data\": [[0, 0, 1]", std::nullopt,
       "TB-03 the JSON ends before the BIOM table does (is the file cut short?) on input line 2"},
      {"{\"shape\": [1, 1e999]}", std::nullopt,
       "TB-03 number \"1e999\" is out of range on input line 1"},
  };
  for (const Case& c : cases) {
    // The JSON is added to the message because the cases have no names of their own.
    EXPECT_EQ(readBiom(c.json, TableKind::kAbundance, c.group).failure, c.failure) << c.json;
  }
}

}  // namespace
}  // namespace jkspecies
