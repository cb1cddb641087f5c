// Data sets as the input sources give them, for the tests.
#pragma once

#include <initializer_list>
#include <string>

#include "input/data_set.h"

namespace jkspecies::testing_support {

inline DataSet makeDataSet(double S, double t, std::initializer_list<double> frequencies,
                           const std::string& title = "") {
  DataSet dataSet;
  dataSet.S = S;
  dataSet.t = t;
  std::size_t i = 1;
  for (const double f : frequencies) dataSet.f[i++] = f;
  setTitle(dataSet, title);
  return dataSet;
}

}  // namespace jkspecies::testing_support
