// The heuristics of tables that look wrong do not fire on tables that are
// right: the examples, read as either kind, and 1,000 random well-formed
// tables of samples or sites by species (0/1 cells and counts, species named
// as binomials or OTUs, random ids, grouped and not, three delimiters). Every
// line such a table gives on standard error is about a data set (its
// estimate), never about the table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

const std::filesystem::path kExamples = std::filesystem::path(JKSPECIES_SOURCE_DIR) / "examples";

// The lines of `errors` that are about the table rather than a data set.
std::string tableLines(const std::string& errors) {
  std::istringstream lines(errors);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("jkspecies: warning: data set ") ||
        line.starts_with("jkspecies: hint: data set ")) {
      continue;
    }
    found += line + "\n";
  }
  return found;
}

struct ExampleRun {
  const char* table;
  std::vector<std::string> arguments;
};

TEST(TableFalseAlarmTest, NoneOnTheExamples) {
  const ExampleRun runs[] = {
      {"beetles.csv", {"--input=incidence", "--group=site"}},
      {"beetles.csv", {"--input=abundance", "--group=site"}},
      {"beetles.csv", {"--input=incidence", "--drop=site"}},
      {"birds.csv", {"--input=abundance"}},
      {"birds.csv", {"--input=incidence"}},
      {"pond_asvs.tsv", {"--input=abundance"}},
      {"pond_asvs.tsv", {"--input=incidence"}},
  };
  for (const ExampleRun& run : runs) {
    std::vector<std::string> arguments = run.arguments;
    arguments.push_back("--format=csv");
    arguments.push_back((kExamples / run.table).string());
    const ProgramRun result = runProgram(JKSPECIES_BINARY, "", arguments);
    EXPECT_EQ(tableLines(result.errors), "") << run.table << " " << run.arguments[0];
    EXPECT_FALSE(result.output.empty()) << run.table;
  }
}

const char* const kGenera[] = {"Carabus", "Pterostichus", "Abax",     "Nebria",   "Harpalus",
                               "Amara",   "Bembidion",    "Poecilus", "Calathus", "Agonum"};
const char* const kEpithets[] = {"nemoralis", "violaceus", "niger",       "melanarius",
                                 "rufipes",   "aenea",     "lampros",     "cupreus",
                                 "fuscipes",  "muelleri",  "brevicollis", "parallelepipedus",
                                 "madidus",   "versicolor"};
const char* const kSites[] = {"Oak wood", "Hay meadow", "North marsh", "site 3", "B2", "Riverbank"};

// A random table that is what its options say it is: species as columns,
// each named once, each row a sample or site with a name, no row empty.
struct RandomTable {
  std::string text;
  bool abundance;
  bool grouped;
};

RandomTable randomTable(std::mt19937& random) {
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  RandomTable table;
  table.abundance = below(2) == 1;
  table.grouped = below(2) == 1;
  const char delimiter = ",;\t"[below(3)];
  const unsigned species = 3 + below(58);
  // Sites no more than species (more warn as they should); samples 2 to 40.
  const unsigned rows = table.abundance ? 1 + below(species) : 2 + below(39);
  const bool otus = below(3) == 0;
  std::set<std::string> names;
  std::string header = below(2) == 0 ? "sample" : "id";
  if (table.grouped) header += std::string(1, delimiter) + "group";
  while (names.size() < species) {
    std::string name = otus ? "OTU_" + std::to_string(1 + below(5000))
                            : std::string(kGenera[below(10)]) + " " + kEpithets[below(14)];
    if (names.insert(name).second) header += delimiter + name;
  }
  table.text = header + (below(2) == 0 ? "\r\n" : "\n");
  const unsigned idStyle = below(3);
  const double presence = 0.1 + 0.5 * static_cast<double>(below(100)) / 100.0;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::geometric_distribution<unsigned> count(0.3);
  for (unsigned row = 0; row < rows; ++row) {
    // Appended, not added to a literal, which GCC 12 warns of wrongly.
    std::string line = idStyle == 0 ? "s" : idStyle == 1 ? "trap " : "P-";
    line += std::to_string(idStyle == 0   ? row + 1
                           : idStyle == 1 ? 1 + below(99)
                                          : 1000 + below(9000));
    if (table.grouped) line += delimiter + std::string(kSites[below(6)]);
    for (unsigned column = 0; column < species; ++column) {
      unsigned value = unit(random) < presence ? 1 : 0;
      if (table.abundance && value == 1) value = 1 + count(random);
      line += delimiter;
      line += value == 0 && below(4) == 0 ? "" : std::to_string(value);
    }
    table.text += line + "\n";
  }
  return table;
}

TEST(TableFalseAlarmTest, NoneOnAThousandRandomWellFormedTables) {
  char pattern[] = "/tmp/jkspecies-alarms-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  std::mt19937 random(20250103);
  // The tables of each kind of options go to one run, a file each.
  std::vector<std::string> files[2][2];
  for (int i = 0; i < 1000; ++i) {
    const RandomTable table = randomTable(random);
    std::string name = "t";
    name += std::to_string(i);
    const std::filesystem::path path = directory / (name + ".csv");
    std::ofstream(path, std::ios::binary) << table.text;
    files[table.abundance][table.grouped].push_back(path.string());
  }
  int tables = 0;
  for (int abundance = 0; abundance < 2; ++abundance) {
    for (int grouped = 0; grouped < 2; ++grouped) {
      std::vector<std::string> arguments = {
          abundance == 1 ? "--input=abundance" : "--input=incidence", "--format=csv"};
      if (grouped == 1) arguments.push_back("--group=group");
      arguments.insert(arguments.end(), files[abundance][grouped].begin(),
                       files[abundance][grouped].end());
      const ProgramRun run = runProgram(JKSPECIES_BINARY, "", arguments);
      EXPECT_EQ(tableLines(run.errors), "") << arguments[0] << " " << grouped;
      EXPECT_FALSE(run.output.empty());
      tables += static_cast<int>(files[abundance][grouped].size());
    }
  }
  EXPECT_EQ(tables, 1000);
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace jkspecies
