// The table of result fields: every field of a data set's result shows in
// the tables (a change to any of them changes what the CSV, its order rows or
// the JSON line say), each column's cell is of its kind or empty, and the
// JSON line holds every field that has a place there.
#include "jkspecies/result_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "estimation/estimate_access.h"
#include "output/delimited_writer.h"
#include "output/json_lines_writer.h"
#include "output/result_fixture.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::failed;
using testing_support::interpolated;

// The number of members of an aggregate, found by initializing it with ever
// fewer values that convert to anything: a field added to the result
// changes it, and the tests below then fail to compile until the field has
// a case of its own.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
struct AnyValue {
  // Not for an optional, whose own converting constructor takes it.
  template <typename T>
  requires(!IsOptional<std::remove_cv_t<T>>::value) operator T&() const;
};
template <std::size_t>
using AnyAt = AnyValue;
template <typename T, std::size_t... kIndex>
constexpr bool bracedFrom(std::index_sequence<kIndex...>) {
  return requires { T{AnyAt<kIndex>{}...}; };
}
template <typename T, std::size_t kMost = 32>
constexpr std::size_t memberCount() {
  if constexpr (kMost == 0) {
    return 0;
  } else if constexpr (bracedFrom<T>(std::make_index_sequence<kMost>())) {
    return kMost;
  } else {
    return memberCount<T, kMost - 1>();
  }
}

// Everything the tables say of one result: its CSV row, its CSV order rows
// and its JSON line, its warnings those the program finds for it (after any
// it was given: those of its reading).
std::string tablesOf(DataSetResult result) {
  std::string warnings(result.warnings);
  appendValueWarnings(warnings, result.S, result.frequencies, result.samples, result.coefficients);
  appendEstimateWarnings(warnings, result);
  result.warnings = warnings;
  MemorySink sink;
  RecordWriter output(sink);
  DelimitedWriter(output, Delimiter::kComma, RowsPer::kDataSet).write(result, result.title);
  DelimitedWriter(output, Delimiter::kComma, RowsPer::kOrder).write(result, result.title);
  JsonLinesWriter(output).write(result, result.title);
  output.flush();
  return sink.bytes();
}

// A result in which every field shows: computed, interpolated, of samples.
struct Subject {
  Estimate estimate = interpolated();
  std::vector<double> frequencies{3, 1};
  std::string title = "T";
  std::int64_t number = 7;
  double S = 35;
  double t = 2;
  double alpha = 0.05;
  double level = 0.9;
  std::optional<std::uint64_t> samples = 12;
  CoefficientForm coefficients = CoefficientForm::kFinite;
  std::string warnings = {};
  RichnessEstimate chao = {true, 36.5, 1.25, 35.25, 41.5, {}};
  RichnessEstimate ace = {true, 37.5, 2.25, 35.5, 44.5, {}};

  DataSetResult result() const {
    return {number,  title,        S,        t,    frequencies, estimate, alpha, level,
            samples, coefficients, warnings, chao, ace};
  }
};

struct Change {
  std::string field;
  std::function<void(Subject&)> apply;
  bool ofAFailure = false;  // shows only where the computation failed
  bool ofAStop = false;     // shows only where the tests stopped short
};

std::vector<Change> changesOfEveryField() {
  static_assert(memberCount<DataSetResult>() == 13,
                "a field of DataSetResult without a case here: add one");
  static_assert(memberCount<EstimateValues>() == 9,
                "a field of EstimateValues without a case here: add one");
  static_assert(memberCount<RichnessEstimate>() == 6,
                "a field of RichnessEstimate without a case here: add one");
  return {
      // DataSetResult
      {"number", [](Subject& s) { s.number = 8; }},
      {"title",
       [](Subject& s) { s.title.assign(1, 'U'); }},  // not = "U": GCC 12's false -Wrestrict
      {"S", [](Subject& s) { s.S = 36; }},
      {"t", [](Subject& s) { s.t = 2.5; }},
      {"frequencies",
       [](Subject& s) {
         s.frequencies = {3, 2};
       }},
      {"estimate", [](Subject& s) { s.estimate.estimate = 67; }},
      {"alpha", [](Subject& s) { s.alpha = 0.1; }},
      {"level", [](Subject& s) { s.level = 0.8; }},
      {"samples", [](Subject& s) { s.samples = 13; }},
      {"coefficients", [](Subject& s) { s.coefficients = CoefficientForm::kLimit; }},
      {"warnings", [](Subject& s) { s.warnings = "the line holds more values\n"; }},
      // RichnessEstimate, of each estimator (its reason shows in the
      // warnings, which appendEstimateWarnings makes of it)
      {"chao.defined", [](Subject& s) { s.chao.defined = false; }},
      {"chao.estimate", [](Subject& s) { s.chao.estimate = 38; }},
      {"chao.standardError", [](Subject& s) { s.chao.standardError = 3; }},
      {"chao.lower", [](Subject& s) { s.chao.lower = 35.5; }},
      {"chao.upper", [](Subject& s) { s.chao.upper = 43; }},
      {"ace.defined", [](Subject& s) { s.ace.defined = false; }},
      {"ace.estimate", [](Subject& s) { s.ace.estimate = 39; }},
      {"ace.standardError", [](Subject& s) { s.ace.standardError = 3; }},
      {"ace.lower", [](Subject& s) { s.ace.lower = 36; }},
      {"ace.upper", [](Subject& s) { s.ace.upper = 45; }},
      // EstimateValues
      {"status", [](Subject& s) { s.estimate.status = "KO-01"; }},
      {"failedStep", [](Subject& s) { s.estimate.failedStep = Step::kInterval; }},
      {"selectedOrder", [](Subject& s) { s.estimate.selectedOrder = 1; }},
      {"theta", [](Subject& s) { s.estimate.theta = 0.5; }},
      {"estimate.estimate", [](Subject& s) { s.estimate.estimate = 70; }},
      {"standardError", [](Subject& s) { s.estimate.standardError = 9; }},
      {"interval.lower", [](Subject& s) { s.estimate.interval.lower = 50; }},
      {"interval.upper", [](Subject& s) { s.estimate.interval.upper = 90; }},
      {"interval.method", [](Subject& s) { s.estimate.interval.method = IntervalMethod::kNormal; }},
      // The rest of Estimate: its message and its rows.
      {"message",
       [](Subject& s) { EstimateAccess::fail(s.estimate, s.estimate.failedStep, "LI-03", "y"); },
       true},
      {"order rows", [](Subject& s) { EstimateAccess::rows(s.estimate)[1].standardError = 14; }},
      {"row count", [](Subject& s) { EstimateAccess::setRowCount(s.estimate, 1); }},
  };
}

TEST(ResultFieldsTest, EveryFieldOfTheResultShowsInTheTables) {
  for (const Change& change : changesOfEveryField()) {
    SCOPED_TRACE(change.field);
    Subject before;
    if (change.ofAFailure) before.estimate = failed("x");
    if (change.ofAStop) before.estimate.stoppedBefore = 3;
    Subject after = before;
    change.apply(after);
    EXPECT_NE(tablesOf(after.result()), tablesOf(before.result()));
  }
}

// Each column's cell, as the bindings gather them, is of its kind, or empty
// where the value does not apply.
bool ofKind(const result_fields::Cell& cell, result_fields::CellKind kind) {
  switch (kind) {
    case result_fields::CellKind::kInteger:
      return std::holds_alternative<std::int64_t>(cell);
    case result_fields::CellKind::kNumber:
      return std::holds_alternative<double>(cell);
    case result_fields::CellKind::kText:
      return std::holds_alternative<std::string_view>(cell) ||
             std::holds_alternative<result_fields::TextList>(cell);
  }
  return false;
}

template <typename Cells, typename Columns>
std::vector<std::string_view> emptyColumns(const Cells& cells, const Columns& columns) {
  std::vector<std::string_view> empty;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (std::holds_alternative<std::monostate>(cells[i])) {
      empty.push_back(columns[i].name);
    } else {
      EXPECT_TRUE(ofKind(cells[i], columns[i].kind)) << columns[i].name;
    }
  }
  return empty;
}

TEST(ResultFieldsTest, CellsAreOfTheirColumnsKindOrEmpty) {
  Subject computed;
  EXPECT_EQ(emptyColumns(summaryCells(computed.result()), kSummaryColumns),
            (std::vector<std::string_view>{"message"}));
  // (The warnings are a text list: a text column's cell, empty or not.)
  Subject none;
  none.samples.reset();
  none.estimate.selectedOrder = 1;
  none.frequencies = {3};
  EXPECT_EQ(emptyColumns(summaryCells(none.result()), kSummaryColumns),
            (std::vector<std::string_view>{"samples", "f2", "theta", "message"}));
  Subject failure;
  failure.estimate = failed("x");
  EXPECT_EQ(emptyColumns(summaryCells(failure.result()), kSummaryColumns),
            (std::vector<std::string_view>{"selected_order", "theta", "estimate", "se", "lower",
                                           "upper"}));
  Subject undefined;
  undefined.chao = {};
  undefined.ace.defined = false;
  EXPECT_EQ(emptyColumns(summaryCells(undefined.result()), kSummaryColumns),
            (std::vector<std::string_view>{"chao", "chao_se", "chao_lower", "chao_upper", "ace",
                                           "ace_se", "ace_lower", "ace_upper", "message"}));
  const OrderRow row{2, 90, 13.5, 0.0, 1.000000057537008};
  EXPECT_EQ(emptyColumns(orderCells(computed.result(), &row), kOrderColumns),
            (std::vector<std::string_view>{"message"}));
  EXPECT_EQ(emptyColumns(orderCells(failure.result(), nullptr), kOrderColumns),
            (std::vector<std::string_view>{"order", "estimate", "se", "statistic", "p"}));
  // P as the tables show it: at most 1.
  EXPECT_EQ(std::get<double>(orderCells(computed.result(), &row)[6]), 1.0);
}

// The JSON line holds a member for every field with a JSON place, nested
// where the place says, and no other.
TEST(ResultFieldsTest, TheJsonLineHoldsEveryFieldOfAJsonPlace) {
  Subject subject;
  MemorySink sink;
  RecordWriter output(sink);
  JsonLinesWriter(output).write(subject.result(), subject.title);
  output.flush();
  const nlohmann::json line = nlohmann::json::parse(sink.bytes());
  std::size_t members = 0;
  std::size_t nested = 0;
  result_fields::forEachField(kSummaryFields, [&](const auto& field) {
    if (field.json.key.empty()) return;
    const nlohmann::json& object =
        field.json.object.empty() ? line : line.at(std::string(field.json.object));
    EXPECT_TRUE(object.contains(std::string(field.json.key))) << field.json.key;
    ++(field.json.object.empty() ? members : nested);
  });
  EXPECT_EQ(line.size(), members + 3) << "the members, and the nested objects";
  EXPECT_EQ(line.at("ci").size() + line.at("chao").size() + line.at("ace").size(), nested);
  EXPECT_EQ(line.at("chao").at("upper"), 41.5);
  EXPECT_EQ(line.at("ace").at("se"), 2.25);
  for (const nlohmann::json& order : line.at("orders")) {
    std::size_t orderMembers = 0;
    result_fields::forEachField(kOrderFields, [&](const auto& field) {
      if (field.json.key.empty()) return;
      EXPECT_TRUE(order.contains(std::string(field.json.key))) << field.json.key;
      ++orderMembers;
    });
    EXPECT_EQ(order.size(), orderMembers);
  }
}

}  // namespace
}  // namespace jkspecies
