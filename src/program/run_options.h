// What the command line chooses for a run: where the data sets come from, how
// the results are written, and the levels of the tests and of the interval.
// The defaults are the dialogue and its report, exactly as without options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

enum class OutputFormat { kText, kCsv, kTsv, kJson };
enum class InputKind { kCounts, kIncidence, kAbundance };

struct RunOptions {
  OutputFormat format = OutputFormat::kText;
  bool orders = false;  // csv and tsv: one row per order, not per data set
  InputKind input = InputKind::kCounts;
  std::optional<std::string> groupColumn;  // tables: the column (or row) of the data sets
  std::optional<std::string> idColumn;     // tables: the column that names the rows
  std::vector<std::string> dropColumns;    // tables: columns left out, as given
  std::optional<char> delimiter;           // tables: ',', '\t' or ';'; else from the header
  bool transposed = false;                 // tables with species as rows
  // Long tables, a row per sample and species: the columns of the sample, of
  // the species and, if given, of the count (without one a row is a count of 1).
  std::optional<std::string> sampleColumn;
  std::optional<std::string> speciesColumn;
  std::optional<std::string> countColumn;
  double level = kDefaultLevel;  // of the confidence interval
  bool levelGiven = false;       // the text report shows the interval only then
  std::optional<double> alpha;   // of the order tests; the built-in level when empty
  // The coefficients asked for (--coefficients); none: the input's own form.
  std::optional<CoefficientForm> coefficients;
  // The number of samples behind typed counts (--samples=K): their estimates
  // then take the finite form of K samples.
  std::optional<std::uint64_t> samples;
  // Read in order instead of standard input; "-" is standard input.
  std::vector<std::string> files;
  std::optional<std::string> output;  // -o: the results there; "-" is standard output
};

// The form the run's data sets take: incidence tables the finite form unless
// --coefficients=limit, counts the finite form with --samples, else (and
// abundance always) the limit form. The command line allows no other
// combination.
inline CoefficientForm coefficientFormOf(const RunOptions& options) {
  switch (options.input) {
    case InputKind::kIncidence:
      return options.coefficients.value_or(CoefficientForm::kFinite);
    case InputKind::kCounts:
      return options.samples ? CoefficientForm::kFinite : CoefficientForm::kLimit;
    case InputKind::kAbundance:
      break;
  }
  return CoefficientForm::kLimit;
}

}  // namespace jkspecies
