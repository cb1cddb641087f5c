// The cells of the tables' rows as result_fields passes them: one a column,
// of the column's kind or empty, and the same cells whether visited or
// gathered into an array (the R and Python tables).
#include "output/result_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/result_fixture.h"

namespace jkspecies {
namespace {

using testing_support::failed;
using testing_support::interpolated;
using testing_support::ResultOf;

bool ofKind(const Cell& cell, CellKind kind) {
  switch (kind) {
    case CellKind::kInteger:
      return std::holds_alternative<std::int64_t>(cell);
    case CellKind::kNumber:
      return std::holds_alternative<double>(cell);
    case CellKind::kText:
      return std::holds_alternative<std::string_view>(cell);
  }
  return false;
}

// Each cell of the row of `columns` is empty or of its column's kind; the
// empty ones are listed by name.
template <typename Columns>
std::vector<std::string_view> emptyColumns(const std::vector<Cell>& cells, const Columns& columns) {
  EXPECT_EQ(cells.size(), columns.size());
  std::vector<std::string_view> empty;
  for (std::size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
    if (std::holds_alternative<std::monostate>(cells[i])) {
      empty.push_back(columns[i].name);
    } else {
      EXPECT_TRUE(ofKind(cells[i], columns[i].kind)) << columns[i].name;
    }
  }
  return empty;
}

template <typename Visit>
std::vector<Cell> visited(Visit&& forEach) {
  std::vector<Cell> cells;
  forEach([&cells](const auto& value) { cells.emplace_back(value); });
  return cells;
}

TEST(ResultFieldsTest, SummaryCellsOfAComputedAndOfAFailedDataSet) {
  struct Case {
    Estimate estimate;
    std::vector<std::string_view> empty;
  };
  const std::vector<Case> cases = {
      {interpolated(), {"samples"}},
      {failed("no"), {"samples", "selected_order", "theta", "estimate", "se", "lower", "upper"}}};
  for (const Case& c : cases) {
    const ResultOf result{"T", 35, 2, c.estimate};
    const SummaryFields fields = summaryFields(result.result(), 0.9);
    const std::vector<Cell> cells =
        visited([&](const auto& cell) { forEachSummaryCell(fields, cell); });
    EXPECT_EQ(emptyColumns(cells, kSummaryColumns), c.empty);
    const auto gathered = summaryCells(fields);
    EXPECT_EQ(std::vector<Cell>(gathered.begin(), gathered.end()), cells);
  }
}

TEST(ResultFieldsTest, OrderCellsOfEachRowAndOfNone) {
  const ResultOf computed{"T", 35, 2, interpolated()};
  const SummaryFields fields = summaryFields(computed.result(), 0.9);
  std::vector<std::vector<Cell>> rows;
  forEachOrderRow(computed.result(), [&](const OrderRow* row) {
    rows.push_back(visited([&](const auto& cell) { forEachOrderCell(fields, row, cell); }));
    EXPECT_EQ(emptyColumns(rows.back(), kOrderColumns), std::vector<std::string_view>{});
    const auto gathered = orderCells(fields, *row);
    EXPECT_EQ(std::vector<Cell>(gathered.begin(), gathered.end()), rows.back());
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], Cell(std::int64_t{1}));
  EXPECT_EQ(rows[1][6], Cell(1.0));  // P at most 1

  const ResultOf failure{"T", 35, 2, failed("no")};
  const SummaryFields failedFields = summaryFields(failure.result(), 0.9);
  int count = 0;
  forEachOrderRow(failure.result(), [&](const OrderRow* row) {
    ++count;
    EXPECT_EQ(row, nullptr);
    const std::vector<Cell> cells =
        visited([&](const auto& cell) { forEachOrderCell(failedFields, row, cell); });
    EXPECT_EQ(emptyColumns(cells, kOrderColumns),
              (std::vector<std::string_view>{"order", "estimate", "se", "statistic", "p"}));
  });
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace jkspecies
