/*
 * Fills the summary table and the order table side by side, a batch of data sets at a time.
 * beginBatch lays out the rows, write may then run on several threads for different data sets, and
 * finishBatch makes the texts R strings on the calling thread. toList comes last.
 */
#include "result_tables.h"

#include <stdexcept>

namespace jkspecies::r {

ResultTables::ResultTables(std::size_t dataSets, std::size_t orderRows, double level,
                           unsigned threads)
    : summary_(kSummaryColumns, dataSets),
      orders_(kOrderColumns, orderRows),
      z_(intervalQuantile(level)),
      warnings_(threads) {}

void ResultTables::beginBatch(std::span<const std::size_t> orderRows) {
  // Running sums: counts 3, 1, 2 give 0, 3, 4, 6, so data set 1 owns row 3 alone and the last
  // entry is the batch's total.
  firstOrderRow_.resize(orderRows.size() + 1);
  firstOrderRow_[0] = 0;
  for (std::size_t i = 0; i < orderRows.size(); ++i) {
    firstOrderRow_[i + 1] = firstOrderRow_[i] + orderRows[i];
  }
  summary_.beginRows(orderRows.size());
  orders_.beginRows(firstOrderRow_.back());
}

void ResultTables::write(std::size_t i, DataSetResult& result, const RichnessData& data,
                         std::string& texts, SEXP title, unsigned thread) {
  const std::string_view warned = completeResult(result, data, z_, texts);
  // Each thread notes into its own slot, so no lock is needed.
  warnings_[thread].note(result, warned);
  summary_.writeRow(i, summaryCells(result), title);
  // The order rows, as the program's --orders writes them, show neither
  // Chao's estimate nor ACE/ICE, nor the notes about them.
  result.warnings = warned;
  std::size_t row = firstOrderRow_[i];
  forEachOrderRow(result, [&](const OrderRow* order) {
    // One row more would land in the next data set's range, which another thread may be writing.
    if (row == firstOrderRow_[i + 1]) throw std::logic_error("more order rows than room for them");
    orders_.writeRow(row++, orderCells(result, order), title);
  });
}

void ResultTables::finishBatch() {
  summary_.finishRows();
  orders_.finishRows();
}

Rcpp::List ResultTables::toList(std::string_view name) {
  // Slot 0 gathers the others, which are reset so that a second call adds nothing twice.
  for (std::size_t thread = 1; thread < warnings_.size(); ++thread) {
    warnings_[0].merge(warnings_[thread]);
    warnings_[thread] = CallWarning();
  }
  const std::string sentence = warnings_[0].sentence(summary_.rows(), name);
  return Rcpp::List::create(
      Rcpp::Named("summary") = summary_.toList(), Rcpp::Named("orders") = orders_.toList(),
      Rcpp::Named("warning") =
          sentence.empty() ? R_NilValue
                           : static_cast<SEXP>(Rcpp::CharacterVector::create(Rf_mkCharLenCE(
                                 sentence.data(), static_cast<int>(sentence.size()), CE_UTF8))));
}

}  // namespace jkspecies::r
