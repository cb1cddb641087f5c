// The final estimate: between orders m - 1 and m, placed where the two-sided
// probability would equal the significance level, with its standard error and,
// when asked for, its confidence interval; handed to the writer as the end of
// the data set.
#pragma once

#include <optional>

#include "input/data_set.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "output/result_writer.h"
#include "program/run_options.h"

namespace jkspecies {

struct Interpolation {
  ClassVector aI;      // (1 - theta) a(i, m - 1) + theta a(i, m), classes 1 .. n; unset for m <= 1
  double theta = 0.0;  // weight of order m
  double nI = 0.0;     // the interpolated estimate
  double seI = 0.0;    // its standard error
};

struct EstimationSettings {
  double alpha = kAlpha;  // the significance level of the order tests
  // z of the confidence interval at `level`; no interval when empty.
  std::optional<double> intervalQuantile;
  double level = kDefaultLevel;
};

// Computes nI and seI (N_1 and sqrt(V_1) when m is 1, 0 and 0 when there is no
// order), the confidence interval when `settings` asks for one, and writes the
// results. A negative variance ends the data set ("LI-03") before anything is
// written. `tests` is what runTests gave for `dataSet` and `table`, with the
// same alpha.
Interpolation interpolate(const DataSet& dataSet, const JackknifeTable& table,
                          const OrderTests& tests, ResultWriter& writer,
                          const EstimationSettings& settings = {});

}  // namespace jkspecies
