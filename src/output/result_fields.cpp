/*
 * Turns a result into the values that the table formats share, then into rows of cells.
 * summaryFields decides which values apply and leaves the others as empty optionals; the forEach
 * templates of the header turn those into empty cells, and the gatherer here collects the cells
 * into arrays. The column tables must keep the same order as those templates, because names and
 * cells are matched by position alone.
 */
#include "output/result_fields.h"

#include <algorithm>

#include "console_io/records.h"

namespace jkspecies {

namespace names = field_names;

// The title, frequencies and message are views, so the fields must not outlive what `result`
// refers to.
SummaryFields summaryFields(const DataSetResult& result, double level) {
  const Estimate& estimate = result.estimate;
  SummaryFields fields;
  fields.dataSet = result.number;
  // A trimmed title that came with the result is used as it is; it is worked out from the title
  // only when there is none.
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
  // A failed computation leaves the order, theta, estimate, error and interval empty, while the
  // inputs, level, alpha and status set above are still reported.
  if (!estimate.ok()) return fields;
  // Order 0 stands for no chosen order and stays empty; order 1 is given without a theta, and
  // order 2 with one.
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
  // A P of 1.0000001 becomes 1; a NaN stays NaN, because std::min returns its first argument when
  // the comparison is false.
  fields.p = std::min(row.p, 1.0);
  return fields;
}

// Every method but kLogNormal is called "normal", kNone too, so a caller must first check that
// there is an interval, as summaryFields does.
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

// The cells of a row, gathered as forEach*Cell gives them.
template <std::size_t kWidth>
class CellGatherer {
 public:
  template <typename Value>
  void operator()(const Value& value) {
    // at() throws std::out_of_range on a cell too many. A cell too few raises nothing: the places
    // left over stay std::monostate and look like values that do not apply.
    cells_.at(next_++) = value;  // a cell too many is a mistake here
  }
  std::array<Cell, kWidth> cells() const { return cells_; }

 private:
  std::array<Cell, kWidth> cells_{};
  std::size_t next_ = 0;
};

}  // namespace

std::array<Cell, kSummaryWidth> summaryCells(const SummaryFields& fields) {
  CellGatherer<kSummaryWidth> gather;
  // `gather` is passed as an lvalue, so the template works on this object and not on a copy, and
  // the cells are still here to return. Text cells are views of the same text as `fields`.
  forEachSummaryCell(fields, gather);
  return gather.cells();
}

std::array<Cell, kOrderWidth> orderCells(const SummaryFields& fields,
                                         const std::optional<OrderRow>& row) {
  CellGatherer<kOrderWidth> gather;
  // The optional becomes the pointer that the template expects, nullptr standing for a row whose
  // order and values are five empty cells.
  forEachOrderCell(fields, row ? &*row : nullptr, gather);
  return gather.cells();
}

}  // namespace jkspecies
