// Data sets as the computation takes them, and its steps run one after another
// as the estimator runs them, for the tests.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "estimation/class_vector.h"
#include "estimation/failure.h"
#include "estimation/interpolation.h"
#include "estimation/jackknife_coefficients.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "jkspecies/jkspecies.h"

namespace jkspecies::testing_support {

// S and f_1 .. f_n, n the number of frequencies given.
inline Observations observations(double S, std::initializer_list<double> frequencies) {
  Observations data;
  data.S = S;
  data.n = static_cast<int>(frequencies.size());
  std::size_t i = 1;
  for (const double f : frequencies) data.f[i++] = f;
  return data;
}

// Every step's results, up to the first failure.
struct Steps {
  JackknifeTable table;
  OrderTests tests;
  std::array<OrderRow, kMaxClasses> rows{};
  int rowCount = 0;
  Interpolation interpolation;
  Failures failures;

  // The failure's tag and sentence, "" without one.
  std::string tag() const {
    return failures.any() ? std::string(tagOf(failures.first().kind)) : "";
  }
  std::string sentence() const {
    if (!failures.any()) return "";
    char buffer[256];
    return std::string(writeSentence(failures.first(), buffer));
  }
};

inline Steps runSteps(const Observations& data, double alpha = kDefaultAlpha,
                      const CoefficientTables& coefficients = kLimitTables) {
  Steps steps;
  steps.table = computeEstimates(data, coefficients, steps.failures);
  steps.tests = testOrders(data, coefficients, steps.table, alpha, steps.failures);
  if (steps.failures.any()) return steps;
  steps.rowCount =
      computeVariances(data, coefficients, steps.table, steps.tests, steps.rows, steps.failures);
  if (steps.failures.any()) return steps;
  steps.interpolation =
      interpolate(data, coefficients, steps.table, steps.tests, alpha, steps.failures);
  return steps;
}

}  // namespace jkspecies::testing_support
