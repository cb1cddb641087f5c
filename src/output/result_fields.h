// What the machine-readable formats (CSV, TSV, JSON Lines, and the R and
// Python tables) say of one data set, value by value: the one place that
// decides which value applies when, and that names each column and key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "output/result_writer.h"

namespace jkspecies {

// The names of the columns and of the JSON keys.
namespace field_names {
inline constexpr std::string_view kDataSet = "data_set";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kS = "S";
inline constexpr std::string_view kT = "t";
inline constexpr std::string_view kN = "n";
inline constexpr std::string_view kSamples = "samples";
inline constexpr std::string_view kCoefficients = "coefficients";
inline constexpr std::string_view kF1 = "f1";
inline constexpr std::string_view kF2 = "f2";
inline constexpr std::string_view kSelectedOrder = "selected_order";
inline constexpr std::string_view kTheta = "theta";
inline constexpr std::string_view kEstimate = "estimate";
inline constexpr std::string_view kSe = "se";
inline constexpr std::string_view kLower = "lower";
inline constexpr std::string_view kUpper = "upper";
inline constexpr std::string_view kLevel = "level";
inline constexpr std::string_view kAlpha = "alpha";
inline constexpr std::string_view kStatus = "status";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kOrder = "order";
inline constexpr std::string_view kStatistic = "statistic";
inline constexpr std::string_view kP = "p";
// JSON only: the frequencies, the order rows, the interval and its method.
inline constexpr std::string_view kFrequencies = "frequencies";
inline constexpr std::string_view kOrders = "orders";
inline constexpr std::string_view kInterval = "ci";
inline constexpr std::string_view kMethod = "method";
}  // namespace field_names

// A data set's summary. An empty optional is an empty cell, or null.
struct SummaryFields {
  std::int64_t dataSet = 0;
  std::string_view title;  // without the blanks that end it
  double S = 0.0;
  double t = 0.0;
  int n = 0;
  std::optional<std::int64_t> samples;  // the sampling units, where known
  std::string_view coefficients;        // coefficientsName of the form
  // f_1 and f_2 where the data set has them (n >= 1, n >= 2): with fewer
  // classes it gives no such frequency, which is not the same as a 0.
  std::optional<double> f1;
  std::optional<double> f2;
  std::span<const double> frequencies;  // f_1 .. f_n
  std::optional<int> selectedOrder;     // when an order was chosen
  std::optional<double> theta;          // when the chosen order is above 1
  std::optional<double> estimate;       // these three when the computation succeeded
  std::optional<double> standardError;
  std::optional<Interval> interval;
  double level = 0.0;  // of the interval, also where it is missing
  double alpha = 0.0;  // of the tests between orders, also where none ran
  std::string_view status;
  std::string_view message;  // empty when the status is "ok"
};

SummaryFields summaryFields(const DataSetResult& result, double level);

// The rows of a data set's orders: every row when the computation succeeded,
// none when it failed (the rows before a failure are not written), each P
// at most 1 (the tail approximation can pass 1 by a hair).
bool hasOrderRows(const DataSetResult& result);
OrderRow orderFields(const OrderRow& row);

// "log-normal" or "normal".
std::string_view methodName(IntervalMethod method);

// "finite" or "limit": the coefficients column's text, and the value of
// --coefficients.
std::string_view coefficientsName(CoefficientForm form);

// The tables' columns and their cells, in order.
enum class CellKind { kInteger, kNumber, kText };
struct Column {
  std::string_view name;
  CellKind kind;
};
using Cell = std::variant<std::monostate, std::int64_t, double, std::string_view>;

inline constexpr std::size_t kSummaryWidth = 19;
inline constexpr std::size_t kOrderWidth = 10;
extern const std::array<Column, kSummaryWidth> kSummaryColumns;
extern const std::array<Column, kOrderWidth> kOrderColumns;

// Calls `cell` with each cell of a data set's summary row, in the order of
// kSummaryColumns: an std::int64_t, a double or an std::string_view, or
// std::monostate where the value does not apply. The cell arrays below and
// the CSV and TSV rows, which write the cells as they come, all go through
// it.
template <typename CellVisit>
void forEachSummaryCell(const SummaryFields& fields, CellVisit&& cell);
// The same for the row of one order, in the order of kOrderColumns; without
// an order (nullptr), the row of a data set that has none to show (its order
// and values empty).
template <typename CellVisit>
void forEachOrderCell(const SummaryFields& fields, const OrderRow* row, CellVisit&& cell);

// Calls `visit` with each row that the order table holds for a data set, in
// order, as the order shown (nullptr for none): the row of every order when
// the computation succeeded, one row without an order when it failed.
template <typename Visit>
void forEachOrderRow(const DataSetResult& result, Visit&& visit) {
  if (!hasOrderRows(result)) {
    visit(static_cast<const OrderRow*>(nullptr));
    return;
  }
  for (const OrderRow& row : result.estimate.orders()) visit(&row);
}

std::array<Cell, kSummaryWidth> summaryCells(const SummaryFields& fields);
// The row of one order; without one, the row of a data set that has none to
// show (its order and values empty).
std::array<Cell, kOrderWidth> orderCells(const SummaryFields& fields,
                                         const std::optional<OrderRow>& row);

// Calls `visit` with the cells of each row that the order table holds for a
// data set, in order (forEachOrderRow).
template <typename Visit>
void forEachOrderCells(const DataSetResult& result, const SummaryFields& fields, Visit&& visit) {
  forEachOrderRow(result, [&](const OrderRow* row) {
    visit(orderCells(fields, row ? std::optional(*row) : std::nullopt));
  });
}

namespace result_fields_detail {

// An optional value as its cell: integers widened to std::int64_t.
template <typename T, typename CellVisit>
void optionalCell(const std::optional<T>& value, CellVisit& cell) {
  if (!value) {
    cell(std::monostate{});
  } else if constexpr (std::is_integral_v<T>) {
    cell(static_cast<std::int64_t>(*value));
  } else {
    cell(*value);
  }
}

}  // namespace result_fields_detail

template <typename CellVisit>
void forEachSummaryCell(const SummaryFields& fields, CellVisit&& cell) {
  using result_fields_detail::optionalCell;
  cell(fields.dataSet);
  cell(fields.title);
  cell(fields.S);
  cell(fields.t);
  cell(std::int64_t{fields.n});
  optionalCell(fields.samples, cell);
  cell(fields.coefficients);
  optionalCell(fields.f1, cell);
  optionalCell(fields.f2, cell);
  optionalCell(fields.selectedOrder, cell);
  optionalCell(fields.theta, cell);
  optionalCell(fields.estimate, cell);
  optionalCell(fields.standardError, cell);
  if (fields.interval) {
    cell(fields.interval->lower);
    cell(fields.interval->upper);
  } else {
    cell(std::monostate{});
    cell(std::monostate{});
  }
  cell(fields.level);
  cell(fields.alpha);
  cell(fields.status);
  cell(fields.message);
}

template <typename CellVisit>
void forEachOrderCell(const SummaryFields& fields, const OrderRow* row, CellVisit&& cell) {
  cell(fields.dataSet);
  cell(fields.title);
  if (row) {
    const OrderRow shown = orderFields(*row);
    cell(std::int64_t{shown.order});
    cell(shown.estimate);
    cell(shown.standardError);
    cell(shown.statistic);
    cell(shown.p);
  } else {
    for (int i = 0; i < 5; ++i) cell(std::monostate{});
  }
  cell(fields.alpha);
  cell(fields.status);
  cell(fields.message);
}

}  // namespace jkspecies
