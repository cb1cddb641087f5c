// The results of a call, data set by data set, as the program's two tables:
// one row per data set (its --format=csv columns) and one per order (its
// --orders columns), and which data sets failed.
#pragma once

#include <Rcpp.h>

#include <cstddef>
#include <vector>

#include "cell_columns.h"
#include "jkspecies/result_fields.h"

namespace jkspecies::r {

class ResultTables {
 public:
  // Room for `dataSets` data sets of at most `orderRows` order rows in all.
  ResultTables(std::size_t dataSets, std::size_t orderRows);

  // The most order rows of a data set of t classes: one per order, or the
  // one row of a failure.
  static std::size_t mostOrderRows(std::size_t t) { return t > 1 ? t : 1; }

  // Adds the data set's row and its order rows, as the program writes them.
  // Requires room for them. `title`, where given, is the R string the title
  // came from, which the rows then share where the title is the same.
  void add(const DataSetResult& result, SEXP title = nullptr);

  // list(summary = <columns>, orders = <columns>, failed = <data set numbers>).
  Rcpp::List toList() const;

 private:
  CellColumns summary_;
  CellColumns orders_;
  std::vector<int> failed_;
};

}  // namespace jkspecies::r
