// Builds data sets and runs the estimation on them in memory, for the tests.
#pragma once

#include <initializer_list>
#include <string>

#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "estimation/interpolation.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "output/report_writer.h"
#include "support/memory_streams.h"

namespace jkspecies::testing_support {

inline DataSet makeDataSet(double S, double t, std::initializer_list<double> frequencies,
                           const std::string& title = "") {
  DataSet dataSet;
  dataSet.S = S;
  dataSet.t = t;
  std::size_t i = 1;
  for (const double f : frequencies) dataSet.f[i++] = f;
  title.copy(dataSet.title.data(), dataSet.title.size());
  return dataSet;
}

// The estimation storage and an in-memory report.
struct Estimation {
  JackknifeTable table;
  OrderTests tests;
  Interpolation interpolation;
  MemorySink sink;
  RecordWriter output{sink};
  ReportWriter report{output};

  void estimate(const DataSet& dataSet) {
    table = computeEstimates(dataSet);
    tests = runTests(dataSet, table, report);
    interpolation = interpolate(dataSet, table, tests, report);
  }
  std::string written() {
    output.flush();
    return sink.bytes();
  }
};

}  // namespace jkspecies::testing_support
