#include "result_tables.h"

#include <optional>

namespace jkspecies::r {

ResultTables::ResultTables(std::size_t dataSets, std::size_t orderRows)
    : summary_(kSummaryColumns, dataSets), orders_(kOrderColumns, orderRows) {}

void ResultTables::add(const DataSetResult& result, SEXP title) {
  summary_.offer(title);
  orders_.offer(title);
  summary_.append(summaryCells(result));
  forEachOrderRow(result, [&](const OrderRow* row) { orders_.append(orderCells(result, row)); });
  if (!result.estimate.ok()) failed_.push_back(static_cast<int>(summary_.rows()));
}

Rcpp::List ResultTables::toList() const {
  return Rcpp::List::create(
      Rcpp::Named("summary") = summary_.toList(), Rcpp::Named("orders") = orders_.toList(),
      Rcpp::Named("failed") = Rcpp::IntegerVector(failed_.begin(), failed_.end()));
}

}  // namespace jkspecies::r
