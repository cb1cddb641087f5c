// The results of a call, data set by data set, as the program's two tables:
// one row per data set (its --format=csv columns) and one per order (its
// --orders columns), each row completed as the program completes it (Chao's
// estimate, ACE/ICE and the warnings column), and the call's one warning.
// The rows of a batch of data sets are written on several threads at once.
#pragma once

#include <Rcpp.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cell_columns.h"
#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"

namespace jkspecies::r {

class ResultTables {
 public:
  // Room for `dataSets` data sets of at most `orderRows` order rows in all,
  // their intervals at `level`, written on at most `threads` threads.
  ResultTables(std::size_t dataSets, std::size_t orderRows, double level, unsigned threads = 1);

  // The most order rows of a data set of t classes: one per order, or the
  // one row of a failure.
  static std::size_t mostOrderRows(std::size_t t) { return t > 1 ? t : 1; }
  // The order rows of a data set whose estimate is `estimate`, as the
  // program writes them (forEachOrderRow).
  static std::size_t orderRowsOf(const Estimate& estimate) {
    return estimate.ok() ? estimate.orders().size() : 1;
  }

  // Begins a batch of data sets, data set i of it with orderRows[i] order
  // rows (orderRowsOf). Requires room for them.
  void beginBatch(std::span<const std::size_t> orderRows);

  // Completes `result`, data set i of the batch, with what `data` gives
  // (completeResult, its warnings written into `texts`, which must stay
  // until finishBatch) and writes its row and its order rows as the program
  // writes them (the order rows' warnings without those about Chao's
  // estimate and ACE/ICE, which they do not show). `title`, where given, is
  // the R string the title came from, which the rows then share. Calls
  // nothing of R's: threads write different data sets at once, each with
  // its own `thread` (below the threads given).
  void write(std::size_t i, DataSetResult& result, const RichnessData& data, std::string& texts,
             SEXP title, unsigned thread);

  // Ends the batch, on the thread that R calls.
  void finishBatch();

  // Notes the advice for the call's table (CallWarning::noteTable).
  void noteTable(std::string_view advice) { warnings_[0].noteTable(advice); }

  // list(summary = <columns>, orders = <columns>, warning = <the call's one
  // warning, or NULL>): the warning names the first data set with warnings
  // or a failure as `name` where given (CallWarning::sentence).
  Rcpp::List toList(std::string_view name = {});

 private:
  CellColumns summary_;
  CellColumns orders_;
  double z_;
  std::vector<std::size_t> firstOrderRow_;  // of each data set of the batch
  std::vector<CallWarning> warnings_;       // by thread
};

}  // namespace jkspecies::r
