// Doubtful estimates on the real binary: of 20,000 random sparse data sets
// (f_1 of 0 to 2, t up to 10), in the limit form and in the finite form,
// every estimate or interval bound below S carries its warning in the row,
// and the finite form's tests stop before a negative variance rather than
// fail with LI-03.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace jkspecies {
namespace {

using namespace testing_support;

struct RandomData {
  std::string answers;  // the dialogue's, every data set
  int samples = 0;      // K, above every class with species
};

// Data sets with few singletons against their doubletons, the jackknife's
// weak spot: f_1 of 0, 1 or 2, the other classes of up to 9 species, many of
// them empty, and S at least their sum.
RandomData randomSparseData(std::mt19937_64& random, int dataSets) {
  RandomData data;
  data.samples = 12;
  std::uniform_int_distribution<int> classes(1, 10);
  std::uniform_int_distribution<int> singletons(0, 2);
  std::uniform_int_distribution<int> others(0, 9);
  std::bernoulli_distribution empty(0.4);
  std::uniform_int_distribution<int> beyond(0, 3);
  for (int d = 1; d <= dataSets; ++d) {
    const int t = classes(random);
    std::vector<int> f(static_cast<std::size_t>(t));
    f[0] = singletons(random);
    for (std::size_t i = 1; i < f.size(); ++i) f[i] = empty(random) ? 0 : others(random);
    int S = beyond(random);
    for (const int value : f) S += value;
    // Piece by piece: GCC 12 warns falsely (-Wrestrict) of "D" + text.
    data.answers += 'D';
    data.answers += std::to_string(d);
    data.answers += '\n';
    data.answers += std::to_string(S);
    data.answers += ' ';
    data.answers += std::to_string(t);
    data.answers += '\n';
    for (const int value : f) {
      data.answers += std::to_string(value);
      data.answers += ' ';
    }
    data.answers += "\n";
  }
  return data;
}

bool anyStartsWith(const nlohmann::json& warnings, const std::string& start) {
  return std::any_of(warnings.begin(), warnings.end(), [&](const nlohmann::json& text) {
    return text.get<std::string>().starts_with(start);
  });
}

struct Tally {
  int belowS = 0;
  int boundBelowS = 0;
  int stopped = 0;
};

// Every row of the JSON lines: an estimate below S says so, an interval bound
// below S too, and no negative variance fails the finite form.
Tally checkRows(const std::string& lines, bool finite) {
  Tally tally;
  std::size_t start = 0;
  int rows = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    const nlohmann::json row = nlohmann::json::parse(lines.substr(start, end - start));
    start = end + 1;
    ++rows;
    SCOPED_TRACE(row.dump());
    const double S = row.at("S").get<double>();
    const nlohmann::json& warnings = row.at("warnings");
    if (finite) {
      EXPECT_NE(row.at("status"), "LI-03");
    }
    if (anyStartsWith(warnings, "the variance of ")) ++tally.stopped;
    if (row.at("estimate").is_null()) continue;
    const double estimate = row.at("estimate").get<double>();
    if (estimate < S) {
      ++tally.belowS;
      EXPECT_TRUE(anyStartsWith(warnings, "the estimate ")) << "an estimate below S, unwarned";
    } else if (!row.at("ci").at("lower").is_null() && row.at("ci").at("lower").get<double>() < S) {
      ++tally.boundBelowS;
      EXPECT_TRUE(anyStartsWith(warnings, "the interval's lower bound "));
    }
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(rows, 20000);
  return tally;
}

TEST(EstimateWarningsOnTheProgramTest, EveryEstimateBelowSSaysSoInBothForms) {
  std::mt19937_64 random(26);
  const RandomData data = randomSparseData(random, 20000);

  const ProgramRun limit = runProgram(JKSPECIES_BINARY, data.answers, {"--format=json"});
  const Tally limitTally = checkRows(limit.output, false);
  // The limit form over-corrects often where f_1 is small against f_2.
  EXPECT_GT(limitTally.belowS, 300);
  EXPECT_EQ(limitTally.stopped, 0);

  const ProgramRun finite =
      runProgram(JKSPECIES_BINARY, data.answers,
                 {"--format=json", "--samples=" + std::to_string(data.samples)});
  const Tally finiteTally = checkRows(finite.output, true);
  // Without singletons the finite form's second order has a negative
  // variance: its tests stop at the first.
  EXPECT_GT(finiteTally.stopped, 1000);
}

}  // namespace
}  // namespace jkspecies
