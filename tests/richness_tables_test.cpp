// Chao's estimate and ACE/ICE on the real binary, from every kind of input,
// against the model of tests/estimation/richness_model.h: random data sets
// are written as typed counts and as tables of every layout, and the model
// takes what this test counts in them itself, S, the frequencies, n (the
// individuals of all species, those beyond the classes too), K and m (the
// samples that hold a species present in at most 10 of its data set's). Each
// table holds many data sets, so that the program runs a few times only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "estimation/richness_model.h"
#include "support/program_runner.h"

namespace jkspecies {
namespace {

using testing_support::ModelEstimate;
using testing_support::ProgramRun;

constexpr double kZ = 1.959963984540054;  // the default level, 0.95
constexpr double kTolerance = 1e-13;
constexpr std::size_t kColumns = 60;  // the species columns of every table

// One data set of a table: its samples or sites by the table's species.
struct Grid {
  std::string title;
  std::vector<std::vector<std::uint64_t>> counts;  // by sample, by species column
};

// What the model takes of a data set, and how the program names its
// estimators.
struct Expected {
  std::string title;
  double S = 0.0;
  std::vector<double> f;
  RichnessData data;
  bool checkFrequencies = true;  // tables: S and f as counted here
};

std::uint64_t uniform(std::mt19937_64& random, std::uint64_t low, std::uint64_t high) {
  return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
}

// The classes of a data set's species: individuals (abundance, cap 0) or
// samples (incidence, at most `cap`), often with no singletons, no
// doubletons, one singleton, or every rare species a singleton, and now and
// then a species of millions of individuals or more.
std::vector<std::uint64_t> randomClasses(std::mt19937_64& random, std::uint64_t cap) {
  const std::uint64_t mode = uniform(random, 0, 9);
  const std::size_t species = mode == 9 ? uniform(random, 1, 3) : uniform(random, 1, 45);
  const std::uint64_t most = cap == 0 ? 300 : cap;
  const auto some = [&](std::uint64_t low) {
    const std::uint64_t shape = uniform(random, 0, 9);
    const std::uint64_t high = shape < 4 ? 3 : shape < 7 ? 10 : most;
    if (cap == 0 && shape == 9 && uniform(random, 0, 3) == 0) {
      return uniform(random, 1000000, 2000000000000);
    }
    return uniform(random, std::min(low, most),
                   std::max(std::min(low, most), std::min(high, most)));
  };
  std::vector<std::uint64_t> classes;
  for (std::size_t s = 0; s < species; ++s) {
    std::uint64_t c = some(1);
    if (mode == 1 && c == 1) c = some(2);     // f_1 = 0, mostly
    if (mode == 2 && c == 2) c = some(3);     // f_2 = 0, mostly
    if (mode == 3) c = s == 0 ? 1 : some(2);  // f_1 = 1, mostly
    if (mode == 4 && c <= 10) c = 1;          // every rare species a singleton
    classes.push_back(c);
  }
  return classes;
}

// A data set of `samples` samples or sites of the species of `classes`, in
// columns chosen at random: an incidence species in as many samples, spread
// over them or in the first few (so that m is often below K), with a count of
// 1 or more; an abundance species' individuals split among some of the sites.
Grid randomGrid(std::mt19937_64& random, std::string title, std::size_t samples, bool incidence) {
  Grid grid{std::move(title), std::vector<std::vector<std::uint64_t>>(
                                  samples, std::vector<std::uint64_t>(kColumns, 0))};
  const std::vector<std::uint64_t> classes = randomClasses(random, incidence ? samples : 0);
  std::vector<std::size_t> columns(kColumns);
  for (std::size_t j = 0; j < kColumns; ++j) columns[j] = j;
  std::shuffle(columns.begin(), columns.end(), random);
  for (std::size_t s = 0; s < classes.size(); ++s) {
    const std::size_t column = columns[s];
    const std::uint64_t c = classes[s];
    std::vector<std::size_t> order(samples);
    for (std::size_t i = 0; i < samples; ++i) order[i] = i;
    const bool spread = uniform(random, 0, 1) == 0;
    const std::size_t among =
        spread ? samples
               : std::min<std::size_t>(samples, incidence ? c + uniform(random, 0, 2) : 2);
    std::shuffle(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(among), random);
    if (incidence) {
      for (std::uint64_t i = 0; i < c; ++i) {
        grid.counts[order[i]][column] = uniform(random, 0, 4) == 0 ? uniform(random, 2, 500) : 1;
      }
      continue;
    }
    // At least one individual in each of the sites it is found in.
    const std::size_t sites = std::min<std::uint64_t>(uniform(random, 1, among), c);
    std::uint64_t rest = c - sites;
    for (std::size_t i = 0; i < sites; ++i) {
      const std::uint64_t more = i + 1 == sites ? rest : uniform(random, 0, rest);
      grid.counts[order[i]][column] = 1 + more;
      rest -= more;
    }
  }
  return grid;
}

// S, the frequencies and the richness data of `grid` read as the kind says.
Expected expectedOf(const Grid& grid, bool incidence, CoefficientForm form) {
  Expected expected;
  expected.title = grid.title;
  ClassHistogram histogram{};
  std::vector<std::uint64_t> species(kColumns, 0);
  std::uint64_t individuals = 0;
  for (const auto& sample : grid.counts) {
    for (std::size_t j = 0; j < kColumns; ++j) {
      species[j] += incidence ? (sample[j] > 0 ? 1 : 0) : sample[j];
      individuals += sample[j];
    }
  }
  for (const std::uint64_t c : species) {
    if (c > 0) ++histogram[std::min<std::uint64_t>(c, kBeyondClasses)];
  }
  const std::uint64_t K = grid.counts.size();
  std::size_t t = 0;
  if (incidence) {
    t = std::min<std::uint64_t>(form == CoefficientForm::kFinite ? (K <= 1 ? 0 : K - 1) : K,
                                kMaxClasses);
  } else {
    for (std::size_t i = 1; i <= kBeyondClasses; ++i) {
      if (histogram[i] > 0) t = std::min<std::size_t>(i, kMaxClasses);
    }
  }
  for (std::size_t i = 1; i <= kBeyondClasses; ++i) expected.S += static_cast<double>(histogram[i]);
  for (std::size_t i = 1; i <= t; ++i) expected.f.push_back(static_cast<double>(histogram[i]));
  expected.data.beyondAbundant = true;
  if (!incidence) {
    expected.data.kind = RichnessData::Kind::kAbundance;
    expected.data.individuals = static_cast<double>(individuals);
    return expected;
  }
  std::uint64_t m = 0;
  for (const auto& sample : grid.counts) {
    bool holds = false;
    for (std::size_t j = 0; j < kColumns; ++j) {
      holds = holds || (sample[j] > 0 && species[j] <= static_cast<std::uint64_t>(kRareClasses));
    }
    m += holds ? 1 : 0;
  }
  expected.data.kind = RichnessData::Kind::kIncidence;
  expected.data.samples = K;
  expected.data.rareSamples = m;
  return expected;
}

// K: often fewer than 10 samples, now and then more than 51 (t = 50).
std::size_t randomSamples(std::mt19937_64& random) {
  const std::uint64_t shape = uniform(random, 0, 9);
  return shape < 3   ? uniform(random, 1, 9)
         : shape < 7 ? uniform(random, 10, 20)
         : shape < 9 ? uniform(random, 21, 50)
                     : uniform(random, 51, 70);
}

std::vector<Grid> randomGrids(std::mt19937_64& random, std::size_t count, bool incidence,
                              bool oneSite, const char* prefix) {
  std::vector<Grid> grids;
  for (std::size_t i = 0; i < count; ++i) {
    grids.push_back(randomGrid(random, std::string(prefix) + std::to_string(i),
                               oneSite ? 1 : randomSamples(random), incidence));
  }
  return grids;
}

std::string cellText(std::uint64_t count) { return count == 0 ? "0" : std::to_string(count); }

std::string speciesName(std::size_t j) { return "sp" + std::to_string(j); }

// `cell` after a comma.
void appendCell(std::string& text, const std::string& cell) {
  text += ',';
  text += cell;
}

// A row per sample or site, the group after its name (where `grouped`), the
// rows of all the data sets shuffled together.
std::string rowsTable(const std::vector<Grid>& grids, bool grouped, std::mt19937_64& random) {
  std::vector<std::pair<std::size_t, std::size_t>> rows;  // data set, sample
  for (std::size_t d = 0; d < grids.size(); ++d) {
    for (std::size_t s = 0; s < grids[d].counts.size(); ++s) rows.emplace_back(d, s);
  }
  if (grouped) std::shuffle(rows.begin(), rows.end(), random);
  std::string text = grouped ? "sample,g" : "sample";
  for (std::size_t j = 0; j < kColumns; ++j) appendCell(text, speciesName(j));
  text += '\n';
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Grid& grid = grids[rows[r].first];
    if (grouped) {
      text += 'r';
      text += std::to_string(r);
      appendCell(text, grid.title);
    } else {
      text += grid.title;
    }
    for (const std::uint64_t count : grid.counts[rows[r].second]) appendCell(text, cellText(count));
    text += '\n';
  }
  return text;
}

// A row per species, a column per sample or site; with groups, the group row
// first.
std::string transposedTable(const std::vector<Grid>& grids, bool grouped) {
  std::string text = "species";
  std::string groupRow = "g";
  for (const Grid& grid : grids) {
    for (std::size_t s = 0; s < grid.counts.size(); ++s) {
      appendCell(text, grouped ? grid.title + "." + std::to_string(s) : grid.title);
      appendCell(groupRow, grid.title);
    }
  }
  text += '\n';
  if (grouped) text += groupRow + '\n';
  for (std::size_t j = 0; j < kColumns; ++j) {
    text += speciesName(j);
    for (const Grid& grid : grids) {
      for (const auto& sample : grid.counts) appendCell(text, cellText(sample[j]));
    }
    text += '\n';
  }
  return text;
}

// A BIOM 1.0 (JSON) table of the species by every sample, sparse, each
// sample's data set in its metadata field "g".
std::string biomTable(const std::vector<Grid>& grids) {
  nlohmann::json rows = nlohmann::json::array();
  for (std::size_t j = 0; j < kColumns; ++j)
    rows.push_back({{"id", speciesName(j)}, {"metadata", nullptr}});
  nlohmann::json columns = nlohmann::json::array();
  nlohmann::json data = nlohmann::json::array();
  std::size_t column = 0;
  for (const Grid& grid : grids) {
    for (std::size_t s = 0; s < grid.counts.size(); ++s, ++column) {
      const std::string id =
          grid.counts.size() == 1 ? grid.title : grid.title + "." + std::to_string(s);
      columns.push_back({{"id", id}, {"metadata", {{"g", grid.title}}}});
      for (std::size_t j = 0; j < kColumns; ++j) {
        if (grid.counts[s][j] != 0) data.push_back({j, column, grid.counts[s][j]});
      }
    }
  }
  const nlohmann::json biom = {{"id", "random"},
                               {"format", "Biological Observation Matrix 1.0.0"},
                               {"format_url", "http://biom-format.org"},
                               {"type", "OTU table"},
                               {"generated_by", "richness_tables_test"},
                               {"date", "2027-01-01T00:00:00"},
                               {"matrix_type", "sparse"},
                               {"matrix_element_type", "int"},
                               {"shape", {kColumns, column}},
                               {"data", data},
                               {"rows", rows},
                               {"columns", columns}};
  return biom.dump();
}

// A row per sample and species present, in random order, with the sample's
// data set; a sample of none is there all the same.
std::string longTable(const std::vector<Grid>& grids, std::mt19937_64& random) {
  std::vector<std::string> lines;
  for (const Grid& grid : grids) {
    for (std::size_t s = 0; s < grid.counts.size(); ++s) {
      const std::string sample =
          grid.counts.size() == 1 ? grid.title : grid.title + "." + std::to_string(s);
      for (std::size_t j = 0; j < kColumns; ++j) {
        // A sample of no species is named by a row of a count of 0.
        const bool named = j == 0 && std::all_of(grid.counts[s].begin(), grid.counts[s].end(),
                                                 [](std::uint64_t c) { return c == 0; });
        if (grid.counts[s][j] == 0 && !named) continue;
        lines.push_back(sample + "," + speciesName(j) + "," + std::to_string(grid.counts[s][j]) +
                        "," + grid.title + "\n");
      }
    }
  }
  std::shuffle(lines.begin(), lines.end(), random);
  std::string text = "sample,species,count,g\n";
  for (const std::string& line : lines) text += line;
  return text;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/jkspecies-richness-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

// The estimate of a JSON object {"estimate", "se", "lower", "upper"}, and its
// reason from the warnings: "NAME: REASON" or "NAME has no value (REASON)".
RichnessEstimate parsedEstimate(const nlohmann::json& object, const nlohmann::json& warnings,
                                const std::string& name, std::string& reasonText) {
  RichnessEstimate estimate;
  estimate.defined = !object.at("estimate").is_null();
  if (estimate.defined) {
    estimate.estimate = object.at("estimate").get<double>();
    estimate.standardError = object.at("se").get<double>();
    estimate.lower = object.at("lower").get<double>();
    estimate.upper = object.at("upper").get<double>();
  } else {
    EXPECT_TRUE(object.at("se").is_null() && object.at("lower").is_null() &&
                object.at("upper").is_null())
        << object;
  }
  const std::string given = name + ": ", undefined = name + " has no value (";
  for (const auto& warning : warnings) {
    const std::string text = warning.get<std::string>();
    const std::string& prefix = estimate.defined ? given : undefined;
    if (text.compare(0, prefix.size(), prefix) == 0) reasonText = text.substr(prefix.size());
    // The other form never comes with this estimate.
    const std::string& other = estimate.defined ? undefined : given;
    EXPECT_NE(text.compare(0, other.size(), other), 0) << text;
  }
  estimate.reason = reasonText;
  return estimate;
}

std::string describe(const Expected& e) {
  testing_support::RichnessCase c;
  c.S = e.S;
  c.f = e.f;
  c.data = e.data;
  c.z = kZ;
  return e.title + ": " + testing_support::describe(c);
}

// The data sets checked, and how many of them are of the cases that matter:
// no singletons, no doubletons, one singleton, every rare species a
// singleton, fewer than 10 classes, 50; and an estimate undefined, or of
// standard error 0.
struct Tally {
  int checked = 0;
  std::array<int, 8> cases{};

  void add(const Expected& e, const ModelEstimate& chao, const ModelEstimate& ace) {
    ++checked;
    const double f1 = e.f.empty() ? 0.0 : e.f[0];
    const double f2 = e.f.size() < 2 ? 0.0 : e.f[1];
    double rare = 0.0;
    for (std::size_t i = 0; i < std::min<std::size_t>(e.f.size(), kRareClasses); ++i)
      rare += e.f[i];
    const bool seen[] = {f1 == 0.0,
                         f2 == 0.0,
                         f1 == 1.0,
                         f1 > 0.0 && f1 == rare,
                         e.f.size() < static_cast<std::size_t>(kRareClasses),
                         e.f.size() == static_cast<std::size_t>(kMaxClasses),
                         !chao.defined || !ace.defined,
                         (chao.defined && chao.point) || (ace.defined && ace.point)};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] += seen[i] ? 1 : 0;
  }

  // Abundance tables know n, which gives S a standard error where nothing
  // is unseen: no point estimate there but of S = 0.
  void expectCovered(int count, bool points = true) const {
    EXPECT_EQ(checked, count);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (i + 1 < cases.size() || points) {
        EXPECT_GT(cases[i], 0) << "case " << i;
      }
    }
  }
};

// Runs the binary and checks each data set it writes against the model, by
// title where `byTitle` (else in order).
void expectModelAgrees(const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<Expected>& expected, bool byTitle, Tally& checked) {
  std::vector<std::string> all = {"--format=json"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProgramRun run = testing_support::runProgram(JKSPECIES_BINARY, input, all);
  ASSERT_TRUE(run.status == 0 || run.status == 1) << run.errors;
  bool failed = false;
  std::map<std::string, const Expected*> byName;
  for (const Expected& e : expected) byName[e.title] = &e;
  ASSERT_EQ(byName.size(), expected.size());
  std::istringstream lines(run.output);
  std::string line;
  std::size_t index = 0;
  while (std::getline(lines, line)) {
    const nlohmann::json row = nlohmann::json::parse(line);
    ASSERT_LT(index, expected.size());
    const std::string title = row.at("title").get<std::string>();
    const Expected& e = byTitle ? *byName.at(title) : expected[index];
    ++index;
    SCOPED_TRACE(describe(e));
    const bool incidence = e.data.kind == RichnessData::Kind::kIncidence;
    if (e.checkFrequencies) {
      ASSERT_EQ(row.at("S").get<double>(), e.S);
      ASSERT_EQ(row.at("frequencies").get<std::vector<double>>(), e.f);
      if (incidence) {
        ASSERT_EQ(row.at("samples").get<std::uint64_t>(), *e.data.samples);
      }
    }
    const bool samplesKnown = incidence && e.data.samples.has_value();
    std::string chaoReason, aceReason;
    const RichnessEstimate chao = parsedEstimate(row.at("chao"), row.at("warnings"),
                                                 samplesKnown ? "Chao2" : "Chao1", chaoReason);
    const RichnessEstimate ace =
        parsedEstimate(row.at("ace"), row.at("warnings"), samplesKnown ? "ICE" : "ACE", aceReason);
    const ModelEstimate chaoModel = testing_support::chaoModel(e.S, e.f, e.data, kZ);
    const ModelEstimate aceModel = testing_support::aceModel(e.S, e.f, e.data, kZ);
    {
      SCOPED_TRACE("chao");
      testing_support::expectAgrees(chao, chaoModel, kTolerance);
    }
    {
      SCOPED_TRACE("ace");
      testing_support::expectAgrees(ace, aceModel, kTolerance);
    }
    // Chao's estimate and ACE are given whatever became of the jackknife's
    // computation, which fails for some of these data sets: the exit status
    // tells whether any did.
    if (row.at("status").get<std::string>() != "ok") failed = true;
    checked.add(e, chaoModel, aceModel);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(index, expected.size());
  EXPECT_EQ(run.status, failed ? 1 : 0);
}

std::vector<Expected> expectedOf(const std::vector<Grid>& grids, bool incidence,
                                 CoefficientForm form) {
  std::vector<Expected> expected;
  for (const Grid& grid : grids) expected.push_back(expectedOf(grid, incidence, form));
  return expected;
}

// Typed counts: abundance data of n = sum of i f_i where no species is beyond
// the classes typed, of n unknown otherwise; with --samples=K, incidence data
// of K samples, m unknown.
TEST(RichnessTablesTest, TypedCounts) {
  std::mt19937_64 random(20270103);
  Tally checked;
  const auto typed = [&random](std::size_t count, std::optional<std::uint64_t> samples,
                               std::string& input) {
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < count; ++i) {
      Expected e;
      e.title = "typed " + std::to_string(i);
      e.checkFrequencies = false;
      const std::uint64_t most =
          samples ? std::min<std::uint64_t>(*samples - 1, kMaxClasses) : kMaxClasses;
      const std::uint64_t shape = uniform(random, 0, 9);
      const std::uint64_t t = std::min(most, shape < 3   ? uniform(random, 1, 2)
                                             : shape < 6 ? uniform(random, 3, 9)
                                             : shape < 9 ? uniform(random, 10, 49)
                                                         : std::uint64_t{50});
      const std::vector<std::uint64_t> classes = randomClasses(random, t);
      e.f.assign(t, 0.0);
      for (const std::uint64_t c : classes) e.f[c - 1] += 1.0;
      double listed = 0.0, individuals = 0.0;
      for (std::size_t c = 1; c <= t; ++c) {
        listed += e.f[c - 1];
        individuals += static_cast<double>(c) * e.f[c - 1];
      }
      const bool beyond = uniform(random, 0, 2) == 0;
      e.S = listed + (beyond ? static_cast<double>(uniform(random, 1, 30)) : 0.0);
      if (samples) {
        e.data.kind = RichnessData::Kind::kIncidence;
        e.data.samples = samples;
      } else {
        e.data.kind = RichnessData::Kind::kAbundance;
        if (!beyond) e.data.individuals = individuals;
      }
      input += e.title + "\n" + std::to_string(static_cast<std::uint64_t>(e.S)) + " " +
               std::to_string(t) + "\n";
      for (std::size_t c = 0; c < t; ++c) {
        input += std::to_string(static_cast<std::uint64_t>(e.f[c])) + (c + 1 < t ? " " : "\n");
      }
      expected.push_back(e);
    }
    return expected;
  };
  std::string input;
  const std::vector<Expected> abundance = typed(3000, std::nullopt, input);
  expectModelAgrees({}, input, abundance, false, checked);
  for (const std::uint64_t K :
       {std::uint64_t{3}, std::uint64_t{8}, std::uint64_t{12}, std::uint64_t{60}}) {
    input.clear();
    const std::vector<Expected> incidence = typed(400, K, input);
    expectModelAgrees({"--samples=" + std::to_string(K)}, input, incidence, false, checked);
  }
  checked.expectCovered(4600);
}

// Incidence tables of a sample per row: 2,000 groups in both forms, and whole
// tables, many files in one run.
TEST(RichnessTablesTest, IncidenceRows) {
  std::mt19937_64 random(1301);
  TempDir dir;
  Tally checked;
  const std::vector<Grid> groups = randomGrids(random, 2000, true, false, "g");
  const std::string table = dir.write("groups.csv", rowsTable(groups, true, random));
  for (const CoefficientForm form : {CoefficientForm::kFinite, CoefficientForm::kLimit}) {
    const std::string coefficients = form == CoefficientForm::kFinite ? "finite" : "limit";
    SCOPED_TRACE(coefficients);
    expectModelAgrees({"--input=incidence", "--group=g", "--coefficients=" + coefficients, table},
                      "", expectedOf(groups, true, form), true, checked);
  }
  const std::vector<Grid> wholes = randomGrids(random, 300, true, false, "whole");
  std::vector<std::string> files;
  for (std::size_t i = 0; i < wholes.size(); ++i) {
    files.push_back(dir.write(std::to_string(i) + ".csv", rowsTable({wholes[i]}, false, random)));
  }
  for (const CoefficientForm form : {CoefficientForm::kFinite, CoefficientForm::kLimit}) {
    std::vector<std::string> arguments = {"--input=incidence", form == CoefficientForm::kFinite
                                                                   ? "--coefficients=finite"
                                                                   : "--coefficients=limit"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    expectModelAgrees(arguments, "", expectedOf(wholes, true, form), false, checked);
  }
  checked.expectCovered(4600);
}

// Incidence tables of a species per row, their samples in groups.
TEST(RichnessTablesTest, IncidenceTransposed) {
  std::mt19937_64 random(7907);
  TempDir dir;
  Tally checked;
  const std::vector<Grid> groups = randomGrids(random, 1500, true, false, "g");
  const std::string table = dir.write("species.csv", transposedTable(groups, true));
  for (const CoefficientForm form : {CoefficientForm::kFinite, CoefficientForm::kLimit}) {
    const std::string coefficients = form == CoefficientForm::kFinite ? "finite" : "limit";
    expectModelAgrees(
        {"--input=incidence", "--transpose", "--group=g", "--coefficients=" + coefficients, table},
        "", expectedOf(groups, true, form), true, checked);
  }
  checked.expectCovered(3000);
}

// Abundance tables: a site per row alone and in groups, and a site per
// column alone and in groups.
TEST(RichnessTablesTest, AbundanceTables) {
  std::mt19937_64 random(4093);
  TempDir dir;
  Tally checked;
  const std::vector<Grid> sites = randomGrids(random, 2000, false, true, "s");
  expectModelAgrees({"--input=abundance", dir.write("sites.csv", rowsTable(sites, false, random))},
                    "", expectedOf(sites, false, CoefficientForm::kLimit), true, checked);
  const std::vector<Grid> groups = randomGrids(random, 2000, false, false, "g");
  expectModelAgrees(
      {"--input=abundance", "--group=g", dir.write("groups.csv", rowsTable(groups, true, random))},
      "", expectedOf(groups, false, CoefficientForm::kLimit), true, checked);
  const std::vector<Grid> columns = randomGrids(random, 1000, false, true, "c");
  expectModelAgrees({"--input=abundance", "--transpose",
                     dir.write("columns.csv", transposedTable(columns, false))},
                    "", expectedOf(columns, false, CoefficientForm::kLimit), true, checked);
  const std::vector<Grid> columnGroups = randomGrids(random, 1000, false, false, "h");
  expectModelAgrees({"--input=abundance", "--transpose", "--group=g",
                     dir.write("column_groups.csv", transposedTable(columnGroups, true))},
                    "", expectedOf(columnGroups, false, CoefficientForm::kLimit), true, checked);
  checked.expectCovered(6000, false);
}

// A BIOM 1.0 table and a long table: abundance by sample, incidence by the
// samples' groups.
TEST(RichnessTablesTest, BiomAndLongTables) {
  std::mt19937_64 random(65537);
  TempDir dir;
  Tally checked;
  const std::vector<Grid> samples = randomGrids(random, 1000, false, true, "s");
  expectModelAgrees({"--input=abundance", dir.write("samples.biom", biomTable(samples))}, "",
                    expectedOf(samples, false, CoefficientForm::kLimit), true, checked);
  const std::vector<Grid> groups = randomGrids(random, 1000, true, false, "g");
  expectModelAgrees({"--input=incidence", "--group=g", dir.write("groups.biom", biomTable(groups))},
                    "", expectedOf(groups, true, CoefficientForm::kFinite), true, checked);
  const std::vector<Grid> longSamples = randomGrids(random, 1000, false, true, "s");
  expectModelAgrees({"--input=abundance", "--sample=sample", "--species=species", "--count=count",
                     dir.write("samples.long.csv", longTable(longSamples, random))},
                    "", expectedOf(longSamples, false, CoefficientForm::kLimit), true, checked);
  const std::vector<Grid> longGroups = randomGrids(random, 1000, true, false, "g");
  expectModelAgrees({"--input=incidence", "--sample=sample", "--species=species", "--count=count",
                     "--group=g", dir.write("groups.long.csv", longTable(longGroups, random))},
                    "", expectedOf(longGroups, true, CoefficientForm::kFinite), true, checked);
  checked.expectCovered(4000);
}

}  // namespace
}  // namespace jkspecies
