// The results of a call, data set by data set, as the program's two tables:
// one row per data set (its --format=csv columns) and one per order (its
// --orders columns), and which data sets failed.
#pragma once

#include <Rcpp.h>

#include <vector>

#include "cell_columns.h"
#include "output/result_writer.h"

namespace jkspecies::r {

class ResultTables {
 public:
  explicit ResultTables(double level);

  // Adds the data set's row and its order rows, as the program writes them.
  void add(const DataSetResult& result);

  // list(summary = <columns>, orders = <columns>, failed = <data set numbers>).
  Rcpp::List toList() const;

 private:
  double level_;
  CellColumns summary_;
  CellColumns orders_;
  std::vector<int> failed_;
};

}  // namespace jkspecies::r
