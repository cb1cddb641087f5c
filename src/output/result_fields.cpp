#include "output/result_fields.h"

#include <algorithm>

#include "console_io/records.h"

namespace jkspecies {

namespace names = field_names;

SummaryFields summaryFields(const DataSetResult& result, double level) {
  const Estimate& estimate = result.estimate;
  SummaryFields fields;
  fields.dataSet = result.number;
  fields.title = result.trimmedTitle ? *result.trimmedTitle : trimmedTitle(result.title);
  fields.S = result.S;
  fields.t = result.t;
  fields.n = static_cast<int>(result.frequencies.size());
  if (result.samples) fields.samples = static_cast<std::int64_t>(*result.samples);
  fields.coefficients = coefficientsName(result.coefficients);
  if (fields.n >= 1) fields.f1 = result.frequencies[0];
  if (fields.n >= 2) fields.f2 = result.frequencies[1];
  fields.frequencies = result.frequencies;
  fields.level = level;
  fields.alpha = result.alpha;
  fields.status = estimate.status;
  fields.message = estimate.message;
  if (!estimate.ok()) return fields;
  if (estimate.selectedOrder > 0) fields.selectedOrder = estimate.selectedOrder;
  if (estimate.selectedOrder > 1) fields.theta = estimate.theta;
  fields.estimate = estimate.estimate;
  fields.standardError = estimate.standardError;
  if (estimate.interval.method != IntervalMethod::kNone) fields.interval = estimate.interval;
  return fields;
}

bool hasOrderRows(const DataSetResult& result) { return result.estimate.ok(); }

OrderRow orderFields(const OrderRow& row) {
  OrderRow fields = row;
  fields.p = std::min(row.p, 1.0);
  return fields;
}

std::string_view methodName(IntervalMethod method) {
  return method == IntervalMethod::kLogNormal ? "log-normal" : "normal";
}

std::string_view coefficientsName(CoefficientForm form) {
  return form == CoefficientForm::kFinite ? "finite" : "limit";
}

// One column a line, in the order of the header.
// clang-format off
const std::array<Column, kSummaryWidth> kSummaryColumns = {{
    {names::kDataSet, CellKind::kInteger},
    {names::kTitle, CellKind::kText},
    {names::kS, CellKind::kNumber},
    {names::kT, CellKind::kNumber},
    {names::kN, CellKind::kInteger},
    {names::kSamples, CellKind::kInteger},
    {names::kCoefficients, CellKind::kText},
    {names::kF1, CellKind::kNumber},
    {names::kF2, CellKind::kNumber},
    {names::kSelectedOrder, CellKind::kInteger},
    {names::kTheta, CellKind::kNumber},
    {names::kEstimate, CellKind::kNumber},
    {names::kSe, CellKind::kNumber},
    {names::kLower, CellKind::kNumber},
    {names::kUpper, CellKind::kNumber},
    {names::kLevel, CellKind::kNumber},
    {names::kAlpha, CellKind::kNumber},
    {names::kStatus, CellKind::kText},
    {names::kMessage, CellKind::kText},
}};
// clang-format on

const std::array<Column, kOrderWidth> kOrderColumns = {{
    {names::kDataSet, CellKind::kInteger},
    {names::kTitle, CellKind::kText},
    {names::kOrder, CellKind::kInteger},
    {names::kEstimate, CellKind::kNumber},
    {names::kSe, CellKind::kNumber},
    {names::kStatistic, CellKind::kNumber},
    {names::kP, CellKind::kNumber},
    {names::kAlpha, CellKind::kNumber},
    {names::kStatus, CellKind::kText},
    {names::kMessage, CellKind::kText},
}};

namespace {

template <typename T>
Cell optionalCell(const std::optional<T>& value) {
  if (!value) return std::monostate{};
  if constexpr (std::is_integral_v<T>) {
    return static_cast<std::int64_t>(*value);
  } else {
    return *value;
  }
}

}  // namespace

std::array<Cell, kSummaryWidth> summaryCells(const SummaryFields& fields) {
  const std::optional<double> lower =
      fields.interval ? std::optional(fields.interval->lower) : std::nullopt;
  const std::optional<double> upper =
      fields.interval ? std::optional(fields.interval->upper) : std::nullopt;
  return {fields.dataSet,
          fields.title,
          fields.S,
          fields.t,
          std::int64_t{fields.n},
          optionalCell(fields.samples),
          fields.coefficients,
          optionalCell(fields.f1),
          optionalCell(fields.f2),
          optionalCell(fields.selectedOrder),
          optionalCell(fields.theta),
          optionalCell(fields.estimate),
          optionalCell(fields.standardError),
          optionalCell(lower),
          optionalCell(upper),
          fields.level,
          fields.alpha,
          fields.status,
          fields.message};
}

std::array<Cell, kOrderWidth> orderCells(const SummaryFields& fields,
                                         const std::optional<OrderRow>& row) {
  std::array<Cell, kOrderWidth> cells{fields.dataSet, fields.title};
  if (row) {
    const OrderRow shown = orderFields(*row);
    cells[2] = std::int64_t{shown.order};
    cells[3] = shown.estimate;
    cells[4] = shown.standardError;
    cells[5] = shown.statistic;
    cells[6] = shown.p;
  }
  cells[7] = fields.alpha;
  cells[8] = fields.status;
  cells[9] = fields.message;
  return cells;
}

}  // namespace jkspecies
