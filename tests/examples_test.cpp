// Each input in examples/ through the real binary, on standard input with the
// options shown in the README: exactly the bytes of the checked-in output
// beside it (CR LF included), nothing on standard error, and the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

struct ExampleCase {
  std::string input;  // examples/<input> in, examples/<name>.out expected
  std::vector<std::string> arguments;
  int status;

  std::string name() const { return input.substr(0, input.find('.')); }
  bool isReport() const {
    return arguments.empty() || (arguments.size() == 1 && arguments[0].starts_with("--input="));
  }
};

void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.input; }

const ExampleCase kExampleCases[] = {
    {"worked_examples.txt", {}, 0},
    {"batch.txt", {}, 0},
    {"free_form.txt", {}, 0},
    {"typo.txt", {}, 1},
    {"beetles.csv", {"--input=incidence", "--group=site", "--format=csv"}, 0},
    {"birds.csv", {"--input=abundance"}, 0},
    // One table of amplicon reads in three layouts, which give the same rows.
    {"pond_asvs.biom", {"--input=abundance", "--format=csv"}, 0},
    {"pond_asvs.tsv", {"--input=abundance", "--format=csv"}, 0},
    {"pond_asvs.long.csv",
     {"--input=abundance", "--sample=sample", "--species=asv", "--count=reads", "--format=csv"},
     0},
};

class ExampleTest : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleTest, PrintsTheCheckedInOutput) {
  const ExampleCase& c = GetParam();
  const ProgramRun run = runProgram(JKSPECIES_BINARY, readFile(kExamples / c.input), c.arguments);
  EXPECT_EQ(run.output, readFile(kExamples / (c.name() + ".out")));
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, testing::ValuesIn(kExampleCases));

// A new example cannot go untested: every file in examples/ is an input in the
// table above or its output.
TEST(ExamplesDirectoryTest, HoldsOnlyTheInputsAboveAndTheirOutputs) {
  std::set<std::string> expected;
  for (const ExampleCase& c : kExampleCases) {
    expected.insert(c.input);
    expected.insert(c.name() + ".out");
  }
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    present.insert(entry.path().filename().string());
  }
  EXPECT_EQ(present, expected);
}

// Reports that ended in a diagnostic show it as their last line.
TEST(ExamplesDirectoryTest, FailingExamplesEndInADiagnostic) {
  for (const ExampleCase& c : kExampleCases) {
    if (!c.isReport()) continue;
    const std::string output = readFile(kExamples / (c.name() + ".out"));
    const std::size_t lastLine = output.rfind("\r\n", output.size() - 3);
    const bool endsInDiagnostic = output.compare(lastLine + 2, 6, "*ERR* ") == 0;
    EXPECT_EQ(endsInDiagnostic, c.status == 1) << c.input;
  }
}

}  // namespace
}  // namespace jkspecies
