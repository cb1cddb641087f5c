#include "result_tables.h"

#include <optional>

#include "output/result_fields.h"

namespace jkspecies::r {

ResultTables::ResultTables(double level, std::size_t dataSets, std::size_t orderRows)
    : level_(level), summary_(kSummaryColumns, dataSets), orders_(kOrderColumns, orderRows) {}

void ResultTables::add(const DataSetResult& result, SEXP title) {
  summary_.offer(title);
  orders_.offer(title);
  const SummaryFields fields = summaryFields(result, level_);
  summary_.append(summaryCells(fields));
  if (hasOrderRows(result)) {
    for (const OrderRow& row : result.estimate.orders()) orders_.append(orderCells(fields, row));
  } else {
    orders_.append(orderCells(fields, std::nullopt));
  }
  if (!result.estimate.ok()) failed_.push_back(static_cast<int>(summary_.rows()));
}

Rcpp::List ResultTables::toList() const {
  return Rcpp::List::create(
      Rcpp::Named("summary") = summary_.toList(), Rcpp::Named("orders") = orders_.toList(),
      Rcpp::Named("failed") = Rcpp::IntegerVector(failed_.begin(), failed_.end()));
}

}  // namespace jkspecies::r
