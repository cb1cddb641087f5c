// The final estimate: between orders m - 1 and m, placed where the two-sided
// probability would equal kAlpha, with its standard error; written as the
// report's result lines.
#pragma once

#include "estimation/data_set.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "estimation/report_writer.h"

namespace jkspecies {

struct Interpolation {
  ClassVector aI{};    // (1 - theta) a(i, m - 1) + theta a(i, m), by class
  double theta = 0.0;  // weight of order m
  double nI = 0.0;     // the interpolated estimate
  double seI = 0.0;    // its standard error
};

// Computes nI and seI (N_1 and sqrt(V_1) when m is 1, 0 and 0 when there is no
// order) and writes the result lines. A negative variance ends the run
// ("LI-03") before anything is written. Needs runTests first.
void interpolate(const DataSet& dataSet, const JackknifeTable& table, const OrderTests& tests,
                 Interpolation& result, ReportWriter& report);

}  // namespace jkspecies
