// What a source of data sets yields, for the tests of the table sources:
// each data set's title, S, t, frequencies and samples, up to the end of the
// input or the failure that ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "input/data_set_source.h"

namespace jkspecies::testing_support {

struct SeenDataSet {
  std::string title;
  double S = 0.0;
  double t = 0.0;
  std::vector<double> f;
  std::optional<std::uint64_t> samples;

  bool operator==(const SeenDataSet&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenDataSet& seen) {
  out << "{\"" << seen.title << "\", S " << seen.S << ", t " << seen.t << ", f";
  for (const double f : seen.f) out << ' ' << f;
  if (seen.samples) out << ", K " << *seen.samples;
  return out << '}';
}

struct SourceOutcome {
  std::vector<SeenDataSet> dataSets;
  std::string failure;  // "TAG sentence", or empty

  bool operator==(const SourceOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SourceOutcome& outcome) {
  for (const SeenDataSet& seen : outcome.dataSets) out << seen << ' ';
  return out << outcome.failure;
}

inline SourceOutcome readAllDataSets(DataSetSource& source) {
  SourceOutcome outcome;
  DataSet dataSet;
  try {
    while (source.next(dataSet)) {
      const auto n = static_cast<std::size_t>(classCount(dataSet.t));
      outcome.dataSets.push_back(
          {std::string(dataSet.trimmedTitle()), dataSet.S, dataSet.t,
           std::vector<double>(dataSet.f.begin() + 1, dataSet.f.begin() + 1 + static_cast<long>(n)),
           dataSet.samples});
    }
  } catch (const FatalDiagnostic& failure) {
    outcome.failure = failure.tag() + " " + failure.sentence();
  }
  return outcome;
}

}  // namespace jkspecies::testing_support
