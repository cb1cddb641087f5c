#include "result_tables.h"

namespace jkspecies::r {

ResultTables::ResultTables(std::size_t dataSets, std::size_t orderRows, double level)
    : summary_(kSummaryColumns, dataSets),
      orders_(kOrderColumns, orderRows),
      z_(intervalQuantile(level)) {}

void ResultTables::add(DataSetResult& result, const RichnessData& data, SEXP title) {
  const std::string_view warned = completeResult(result, data, z_, texts_);
  warning_.note(result, warned);
  summary_.offer(title);
  orders_.offer(title);
  summary_.append(summaryCells(result));
  // The order rows, as the program's --orders writes them, show neither
  // Chao's estimate nor ACE/ICE, nor the notes about them.
  result.warnings = warned;
  forEachOrderRow(result, [&](const OrderRow* row) { orders_.append(orderCells(result, row)); });
}

Rcpp::List ResultTables::toList(std::string_view name) const {
  const std::string sentence = warning_.sentence(summary_.rows(), name);
  return Rcpp::List::create(
      Rcpp::Named("summary") = summary_.toList(), Rcpp::Named("orders") = orders_.toList(),
      Rcpp::Named("warning") =
          sentence.empty() ? R_NilValue
                           : static_cast<SEXP>(Rcpp::CharacterVector::create(Rf_mkCharLenCE(
                                 sentence.data(), static_cast<int>(sentence.size()), CE_UTF8))));
}

}  // namespace jkspecies::r
