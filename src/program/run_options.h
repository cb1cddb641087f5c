// What the command line chooses for a run: where the data sets come from, how
// the results are written, and the levels of the tests and of the interval.
// The defaults are the dialogue and its report, exactly as without options.
#pragma once

#include <optional>
#include <string>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

enum class OutputFormat { kText, kCsv, kTsv, kJson };
enum class InputKind { kCounts, kIncidence, kAbundance };

struct RunOptions {
  OutputFormat format = OutputFormat::kText;
  bool orders = false;  // csv and tsv: one row per order, not per data set
  InputKind input = InputKind::kCounts;
  std::optional<std::string> groupColumn;  // incidence tables
  bool transposed = false;                 // tables with species as rows
  double level = kDefaultLevel;            // of the confidence interval
  bool levelGiven = false;                 // the text report shows the interval only then
  std::optional<double> alpha;             // of the order tests; the built-in level when empty
  std::optional<std::string> file;         // read instead of standard input; "-" is standard input
  std::optional<std::string> output;       // -o: the results there; "-" is standard output
};

// The name that stands for the input in titles and diagnostics: the file as
// given, or "standard input".
inline std::string inputName(const RunOptions& options) {
  if (!options.file || *options.file == "-") return "standard input";
  return *options.file;
}

}  // namespace jkspecies
