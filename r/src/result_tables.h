// The results of a call, data set by data set, as the program's two tables:
// one row per data set (its --format=csv columns) and one per order (its
// --orders columns), each row completed as the program completes it (Chao's
// estimate, ACE/ICE and the warnings column), and the call's one warning.
#pragma once

#include <Rcpp.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "cell_columns.h"
#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"

namespace jkspecies::r {

class ResultTables {
 public:
  // Room for `dataSets` data sets of at most `orderRows` order rows in all,
  // their intervals at `level`.
  ResultTables(std::size_t dataSets, std::size_t orderRows, double level);

  // The most order rows of a data set of t classes: one per order, or the
  // one row of a failure.
  static std::size_t mostOrderRows(std::size_t t) { return t > 1 ? t : 1; }

  // Completes `result` with what `data` gives (completeResult) and adds its
  // row and its order rows, as the program writes them (the order rows'
  // warnings without those about Chao's estimate and ACE/ICE, which they do
  // not show). Requires room for
  // them. `title`, where given, is the R string the title came from, which
  // the rows then share where the title is the same.
  void add(DataSetResult& result, const RichnessData& data, SEXP title = nullptr);

  // list(summary = <columns>, orders = <columns>, warning = <the call's one
  // warning, or NULL>): the warning names the first data set with warnings
  // or a failure as `name` where given (CallWarning::sentence).
  Rcpp::List toList(std::string_view name = {}) const;

 private:
  CellColumns summary_;
  CellColumns orders_;
  double z_;
  std::string texts_;  // the warnings of the row being added
  CallWarning warning_;
};

}  // namespace jkspecies::r
