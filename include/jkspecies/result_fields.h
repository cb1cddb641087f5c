// The results of data sets as tables hold them: every field of a data set's
// row and of an order's row, each declared once, here, with its column name,
// its place in a JSON line, its type, where its value comes from and when it
// is empty. The program's CSV, TSV and JSON Lines writers, the R and the
// Python packages, and the README's list of columns all follow these tables;
// a field added here (and its value computed) reaches all of them.
//
// A field's value is one of:
//   std::int64_t, double, std::string_view     a cell that is never empty
//   std::optional of one of them               empty (CSV: an empty cell;
//                                              JSON: null) where it does not
//                                              apply
//   result_fields::TextList                    texts: joined by "; " in a
//                                              cell, a list of strings in
//                                              JSON
//   std::span<const double>                    JSON only: a list of numbers
//   std::optional<std::span<const OrderRow>>   JSON only: the order rows, as
//                                              objects of the order fields
//                                              that have a JSON key; null
//                                              where there are none to show
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

// A title without the blanks (spaces and tabs) that end it, as every table
// shows it. A loop of its own, eight spaces at a time: find_last_not_of calls
// memchr once per blank, and a typed title of a few letters ends in some
// seventy of them.
inline std::string_view trimmedTitle(std::string_view title) {
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
  std::size_t end = title.size();
  for (std::uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, title.data() + end - 8, 8);
    if (word != kEightSpaces) break;
  }
  while (end > 0 && (title[end - 1] == ' ' || title[end - 1] == '\t')) --end;
  return title.substr(0, end);
}

// One data set and its estimate, as the tables of results show them.
struct DataSetResult {
  std::int64_t number = 0;  // counted from 1 in input order
  // Without the blanks that end it (trimmedTitle; the report, which pads it,
  // is no table).
  std::string_view title;
  double S = 0.0;
  double t = 0.0;                       // as given: n = trunc(t) classes
  std::span<const double> frequencies;  // f_1 .. f_n as given
  const Estimate& estimate;
  // The significance level the tests between orders used (Settings::alpha),
  // and the level of the interval (Settings::level). Without defaults, so
  // that a caller that leaves one out is warned
  // (-Wmissing-field-initializers) rather than shown a level it did not use.
  double alpha;
  double level;
  // The number of samples behind the data set: an incidence table's
  // sampling units (also beyond the kMaxClasses that t keeps), or the counts'
  // given number; none for other counts and abundance.
  std::optional<std::uint64_t> samples;
  // The coefficients the estimate was computed with.
  CoefficientForm coefficients;
  // The warnings of the data set, each a sentence ended by a line feed
  // (appendValueWarnings, appendEstimateWarnings, and those of its reading);
  // empty where there are none.
  std::string_view warnings;
  // Chao's estimate, and ACE's (abundance data) or ICE's (incidence data:
  // where `samples` is given), of the same data: each undefined, without a
  // reason, where they were not computed (the report and the order rows show
  // neither).
  RichnessEstimate chao;
  RichnessEstimate ace;
};

// What a data set lacks to give an estimate, if anything.
enum class MissingForAnEstimate : std::uint8_t {
  kNothing,
  kSamples,  // only 1 sample
  kClasses,  // t below 1
  kSpecies   // S = 0 and every frequency 0
};

// Inline, as it is asked for each cell of the estimate.
inline MissingForAnEstimate missingForAnEstimate(const DataSetResult& result) {
  if (result.samples == 1u) return MissingForAnEstimate::kSamples;
  if (result.frequencies.empty()) return MissingForAnEstimate::kClasses;
  if (result.S == 0.0) {
    for (const double f : result.frequencies) {
      if (f != 0.0) return MissingForAnEstimate::kNothing;
    }
    return MissingForAnEstimate::kSpecies;
  }
  return MissingForAnEstimate::kNothing;
}

// Whether the data set gives an estimate: its computation succeeded, and it
// has the samples, classes and species one needs (not one sample, t below 1,
// or S = 0 with every frequency 0). The tables leave the estimate's cells
// empty otherwise.
inline bool givesAnEstimate(const DataSetResult& result) {
  return result.estimate.ok() && missingForAnEstimate(result) == MissingForAnEstimate::kNothing;
}

// The warnings of a data set's values, each a sentence and a line feed,
// appended to `texts`: a negative or fractional frequency (class by class), S
// smaller than the sum of the frequencies, f_1 = 0, more samples than the
// orders that t keeps. (`samples` and `coefficients` as in
// DataSetResult.)
void appendValueWarnings(std::string& texts, double S, std::span<const double> frequencies,
                         std::optional<std::uint64_t> samples, CoefficientForm coefficients);

// The same for its estimate: the finite form's tests stopped before an order
// whose variance came out negative, no estimate to give (one sample, t below
// 1, no species), an estimate or an interval bound below S.
void appendEstimateWarnings(std::string& texts, const DataSetResult& result);

// The same for Chao's estimate and ACE/ICE: undefined, or without a standard
// error, and why (their reasons), named Chao1 and ACE for abundance data,
// Chao2 and ICE where the data set has samples.
void appendRichnessWarnings(std::string& texts, const DataSetResult& result);

// Fills in what a data set's row holds beside its estimate, as the program
// does: Chao's estimate and ACE/ICE of `data` at the jackknife's quantile z
// (richnessEstimates), and the warnings of its values, its estimate and those
// two (appendValueWarnings, appendEstimateWarnings, appendRichnessWarnings),
// written into `texts`, which result.warnings then views. Returns the part of
// them that the program also writes to standard error, those of the values
// and the estimate (a prefix of result.warnings): why Chao's estimate or
// ACE/ICE has no value is said in the field alone, as no mistake of the data.
std::string_view completeResult(DataSetResult& result, const RichnessData& data, double z,
                                std::string& texts);

// The one warning that a call of the R or Python package gives for all its
// data sets: what its table looks like it holds wrongly (table_advice.h),
// then how many data sets have warnings (those the program writes to
// standard error) or failed, and the first of them, by number. Parts of a
// call noted apart (on several threads) are merged.
class CallWarning {
 public:
  // Notes a data set's row, with the warnings of it that count
  // (completeResult's).
  void note(const DataSetResult& result, std::string_view warned);
  // Notes the advice for the call's table (tableAdvice's texts, each ended
  // by a line feed), which the warning gives first.
  void noteTable(std::string_view advice);
  // Takes in the data sets (and the advice) that `other` noted.
  void merge(const CallWarning& other);

  // The data sets noted that have warnings or failed.
  std::size_t count() const { return count_; }
  // The first of them: its number and title, and its failure ("TAG
  // sentence") or else its first warning.
  std::int64_t number() const { return number_; }
  std::string_view title() const { return title_; }
  std::string_view text() const { return text_; }

  // The warning of a call of `dataSets` data sets, e.g. `3 of 10 data sets
  // have warnings or failed; the first is data set 2 "plot B": TEXT` (of one
  // data set, `data set 1 "B": TEXT`), with `name` in place of `data set 2
  // "plot B"` where the caller names its data sets otherwise; the table's
  // advice before it, each text followed by "; " (or alone where count() is
  // 0); empty where there is neither.
  std::string sentence(std::size_t dataSets, std::string_view name = {}) const;

 private:
  std::size_t count_ = 0;
  std::int64_t number_ = 0;
  std::string title_;
  std::string text_;
  std::string advice_;  // texts each ended by a line feed
};

namespace result_fields {

// Texts each ended by a line feed, as one value: a cell of them joined by
// "; " in CSV and TSV, a list of strings in JSON.
struct TextList {
  std::string_view texts;

  // Calls `text` with each, in order.
  template <typename Visit>
  void forEach(Visit&& text) const {
    for (std::size_t at = 0; at < texts.size();) {
      const std::size_t end = texts.find('\n', at);
      const std::size_t stop = end == std::string_view::npos ? texts.size() : end;
      text(texts.substr(at, stop - at));
      at = stop + 1;
    }
  }
  // The texts joined by "; ".
  std::string joined() const {
    std::string out;
    forEach([&out](std::string_view text) {
      if (!out.empty()) out += "; ";
      out += text;
    });
    return out;
  }
};

// Where a field stands in a JSON line: in the line's own object, or in the
// object `object` nested in it; the line's fields go in the order of their
// ranks, and the members of a nested object stand together.
struct JsonPlace {
  std::string_view key;  // empty: not in JSON
  int rank = 0;
  std::string_view object = {};
};
inline constexpr JsonPlace kNotInJson = {};

// A field of a data set's row: `value(result)` gives its value.
template <typename Value>
struct Field {
  std::string_view column;  // the CSV and TSV column; empty: JSON only
  JsonPlace json;
  Value value;
};
// Spelled out for compilers without deduction for aggregates (clang before
// 17).
template <typename Value>
Field(std::string_view, JsonPlace, Value) -> Field<Value>;

// A field of an order's row: `value(result, row)`, where row is none for the
// one row of a data set that has no orders to show.
template <typename Value>
struct OrderField {
  std::string_view column;
  JsonPlace json;  // in each object of the "orders" list
  Value value;
};
template <typename Value>
OrderField(std::string_view, JsonPlace, Value) -> OrderField<Value>;

// "finite" or "limit".
constexpr std::string_view coefficientsName(CoefficientForm form) {
  return form == CoefficientForm::kFinite ? "finite" : "limit";
}

// "log-normal" or "normal"; none where the interval was not computed.
constexpr std::optional<std::string_view> methodName(IntervalMethod method) {
  switch (method) {
    case IntervalMethod::kLogNormal:
      return "log-normal";
    case IntervalMethod::kNormal:
      return "normal";
    case IntervalMethod::kNone:
      break;
  }
  return std::nullopt;
}

// The values of a data set's estimate: none where it gives none.
inline std::optional<double> whenOk(const DataSetResult& r, double value) {
  if (!givesAnEstimate(r)) return std::nullopt;
  return value;
}

// A value of Chao's or the coverage estimate where it is defined.
inline std::optional<double> whenDefined(const RichnessEstimate& e, double value) {
  if (!e.defined) return std::nullopt;
  return value;
}

// The interval's bounds where it was computed.
inline std::optional<double> boundWhenComputed(const DataSetResult& r, double bound) {
  if (!givesAnEstimate(r) || r.estimate.interval.method == IntervalMethod::kNone) {
    return std::nullopt;
  }
  return bound;
}

// f_i where the data set has class i: with fewer classes it gives no such
// frequency, which is not the same as a 0.
inline std::optional<double> frequencyOf(const DataSetResult& r, std::size_t i) {
  if (r.frequencies.size() < i) return std::nullopt;
  return r.frequencies[i - 1];
}

// P as the tables show it: at most 1 (the tail approximation can pass 1 by a
// hair).
constexpr double shownP(double p) { return p < 1.0 ? p : 1.0; }

// The rows of every order when the computation succeeded; none when it
// failed (the rows before a failure are not shown).
inline std::optional<std::span<const OrderRow>> shownOrders(const DataSetResult& r) {
  if (!r.estimate.ok()) return std::nullopt;
  return r.estimate.orders();
}

}  // namespace result_fields

// A data set's row: the columns of --format=csv in order, and the members of
// a JSON line by rank.
// clang-format off
inline constexpr auto kSummaryFields = std::tuple{
    result_fields::Field{"data_set", {"data_set", 10},
        [](const DataSetResult& r) { return r.number; }},
    result_fields::Field{"title", {"title", 20},
        [](const DataSetResult& r) { return r.title; }},
    result_fields::Field{"S", {"S", 30},
        [](const DataSetResult& r) { return r.S; }},
    result_fields::Field{"t", {"t", 40},
        [](const DataSetResult& r) { return r.t; }},
    result_fields::Field{"n", {"n", 50},
        [](const DataSetResult& r) { return static_cast<std::int64_t>(r.frequencies.size()); }},
    result_fields::Field{"samples", {"samples", 60},
        [](const DataSetResult& r) -> std::optional<std::int64_t> {
          if (!r.samples) return std::nullopt;
          return static_cast<std::int64_t>(*r.samples);
        }},
    result_fields::Field{"coefficients", {"coefficients", 70},
        [](const DataSetResult& r) { return result_fields::coefficientsName(r.coefficients); }},
    result_fields::Field{"", {"frequencies", 80},
        [](const DataSetResult& r) { return r.frequencies; }},
    result_fields::Field{"f1", result_fields::kNotInJson,
        [](const DataSetResult& r) { return result_fields::frequencyOf(r, 1); }},
    result_fields::Field{"f2", result_fields::kNotInJson,
        [](const DataSetResult& r) { return result_fields::frequencyOf(r, 2); }},
    result_fields::Field{"", {"orders", 90},
        [](const DataSetResult& r) { return result_fields::shownOrders(r); }},
    result_fields::Field{"selected_order", {"selected_order", 100},
        [](const DataSetResult& r) -> std::optional<std::int64_t> {
          if (!givesAnEstimate(r) || r.estimate.selectedOrder <= 0) return std::nullopt;
          return r.estimate.selectedOrder;
        }},
    result_fields::Field{"theta", {"theta", 110},
        [](const DataSetResult& r) -> std::optional<double> {
          if (!givesAnEstimate(r) || r.estimate.selectedOrder <= 1) return std::nullopt;
          return r.estimate.theta;
        }},
    result_fields::Field{"estimate", {"estimate", 120},
        [](const DataSetResult& r) { return result_fields::whenOk(r, r.estimate.estimate); }},
    result_fields::Field{"se", {"se", 130},
        [](const DataSetResult& r) { return result_fields::whenOk(r, r.estimate.standardError); }},
    result_fields::Field{"lower", {"lower", 160, "ci"},
        [](const DataSetResult& r) {
          return result_fields::boundWhenComputed(r, r.estimate.interval.lower);
        }},
    result_fields::Field{"upper", {"upper", 170, "ci"},
        [](const DataSetResult& r) {
          return result_fields::boundWhenComputed(r, r.estimate.interval.upper);
        }},
    result_fields::Field{"chao", {"estimate", 171, "chao"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.chao, r.chao.estimate); }},
    result_fields::Field{"chao_se", {"se", 172, "chao"},
        [](const DataSetResult& r) {
          return result_fields::whenDefined(r.chao, r.chao.standardError);
        }},
    result_fields::Field{"chao_lower", {"lower", 173, "chao"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.chao, r.chao.lower); }},
    result_fields::Field{"chao_upper", {"upper", 174, "chao"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.chao, r.chao.upper); }},
    result_fields::Field{"ace", {"estimate", 175, "ace"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.ace, r.ace.estimate); }},
    result_fields::Field{"ace_se", {"se", 176, "ace"},
        [](const DataSetResult& r) {
          return result_fields::whenDefined(r.ace, r.ace.standardError);
        }},
    result_fields::Field{"ace_lower", {"lower", 177, "ace"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.ace, r.ace.lower); }},
    result_fields::Field{"ace_upper", {"upper", 178, "ace"},
        [](const DataSetResult& r) { return result_fields::whenDefined(r.ace, r.ace.upper); }},
    result_fields::Field{"level", {"level", 140, "ci"},
        [](const DataSetResult& r) { return r.level; }},
    result_fields::Field{"", {"method", 150, "ci"},
        [](const DataSetResult& r) -> std::optional<std::string_view> {
          if (!givesAnEstimate(r)) return std::nullopt;
          return result_fields::methodName(r.estimate.interval.method);
        }},
    result_fields::Field{"alpha", {"alpha", 180},
        [](const DataSetResult& r) { return r.alpha; }},
    result_fields::Field{"status", {"status", 190},
        [](const DataSetResult& r) { return r.estimate.status; }},
    result_fields::Field{"message", {"message", 200},
        [](const DataSetResult& r) -> std::optional<std::string_view> {
          if (r.estimate.ok()) return std::nullopt;
          return r.estimate.message.view();
        }},
    result_fields::Field{"warnings", {"warnings", 210},
        [](const DataSetResult& r) { return result_fields::TextList{r.warnings}; }},
};

// An order's row: the columns of --format=csv --orders, and the members of
// each object of a JSON line's "orders".
inline constexpr auto kOrderFields = std::tuple{
    result_fields::OrderField{"data_set", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) { return r.number; }},
    result_fields::OrderField{"title", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) { return r.title; }},
    result_fields::OrderField{"order", {"order", 10},
        [](const DataSetResult&, const OrderRow* row) -> std::optional<std::int64_t> {
          if (row == nullptr) return std::nullopt;
          return row->order;
        }},
    result_fields::OrderField{"estimate", {"estimate", 20},
        [](const DataSetResult&, const OrderRow* row) -> std::optional<double> {
          if (row == nullptr) return std::nullopt;
          return row->estimate;
        }},
    result_fields::OrderField{"se", {"se", 30},
        [](const DataSetResult&, const OrderRow* row) -> std::optional<double> {
          if (row == nullptr) return std::nullopt;
          return row->standardError;
        }},
    result_fields::OrderField{"statistic", {"statistic", 40},
        [](const DataSetResult&, const OrderRow* row) -> std::optional<double> {
          if (row == nullptr) return std::nullopt;
          return row->statistic;
        }},
    result_fields::OrderField{"p", {"p", 50},
        [](const DataSetResult&, const OrderRow* row) -> std::optional<double> {
          if (row == nullptr) return std::nullopt;
          return result_fields::shownP(row->p);
        }},
    result_fields::OrderField{"alpha", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) { return r.alpha; }},
    result_fields::OrderField{"status", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) { return r.estimate.status; }},
    result_fields::OrderField{"message", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) -> std::optional<std::string_view> {
          if (r.estimate.ok()) return std::nullopt;
          return r.estimate.message.view();
        }},
    result_fields::OrderField{"warnings", result_fields::kNotInJson,
        [](const DataSetResult& r, const OrderRow*) { return result_fields::TextList{r.warnings}; }},
};
// clang-format on

namespace result_fields {

// The kinds of the tables' cells.
enum class CellKind : std::uint8_t { kInteger, kNumber, kText };

struct Column {
  std::string_view name;
  CellKind kind;
};

template <typename T>
struct ValueOf {
  using type = T;
};
template <typename T>
struct ValueOf<std::optional<T>> {
  using type = T;
};

// Whether a value of type T is a column's cell (and not a JSON list of
// numbers or of orders).
template <typename T>
constexpr bool kIsCell = std::is_same_v<typename ValueOf<T>::type, std::int64_t> ||
                         std::is_same_v<typename ValueOf<T>::type, double> ||
                         std::is_same_v<typename ValueOf<T>::type, std::string_view> ||
                         std::is_same_v<typename ValueOf<T>::type, TextList>;

template <typename T>
constexpr CellKind kindOf() {
  using Plain = typename ValueOf<T>::type;
  if constexpr (std::is_same_v<Plain, std::int64_t>) {
    return CellKind::kInteger;
  } else if constexpr (std::is_same_v<Plain, double>) {
    return CellKind::kNumber;
  } else {
    static_assert(std::is_same_v<Plain, std::string_view> || std::is_same_v<Plain, TextList>,
                  "a column holds no lists of numbers");
    return CellKind::kText;
  }
}

// The type of a field's value.
template <typename F>
using SummaryValue = std::invoke_result_t<decltype(F::value), const DataSetResult&>;
template <typename F>
using OrderValue = std::invoke_result_t<decltype(F::value), const DataSetResult&, const OrderRow*>;

template <typename Fields, typename Visit, std::size_t... kIndex>
constexpr void forEachField(const Fields& fields, Visit&& visit, std::index_sequence<kIndex...>) {
  (visit(std::get<kIndex>(fields)), ...);
}

// Calls `visit` with each field of `fields` (kSummaryFields or kOrderFields),
// in order.
template <typename Fields, typename Visit>
constexpr void forEachField(const Fields& fields, Visit&& visit) {
  forEachField(fields, visit, std::make_index_sequence<std::tuple_size_v<Fields>>());
}

template <const auto& kFields>
constexpr std::size_t columnCount() {
  std::size_t count = 0;
  forEachField(kFields, [&count](const auto& field) {
    if (!field.column.empty()) ++count;
  });
  return count;
}

// The value type of field type F, of a data set's row or of an order's.
template <typename F>
struct FieldValueOf {
  using type = OrderValue<F>;
};
template <typename F>
requires std::is_invocable_v<decltype(F::value), const DataSetResult&>
struct FieldValueOf<F> {
  using type = SummaryValue<F>;
};

// The columns of `kFields`, in order.
template <const auto& kFields>
constexpr std::array<Column, columnCount<kFields>()> columnsOf() {
  std::array<Column, columnCount<kFields>()> columns{};
  std::size_t at = 0;
  forEachField(kFields, [&](const auto& field) {
    using Value = typename FieldValueOf<std::remove_cvref_t<decltype(field)>>::type;
    if constexpr (kIsCell<Value>) {
      if (!field.column.empty()) columns[at++] = {field.column, kindOf<Value>()};
    }
  });
  return columns;
}

// A cell of any column: empty (std::monostate) or of the column's kind (a
// text column's cell a text, or texts to be joined by "; ").
using Cell = std::variant<std::monostate, std::int64_t, double, std::string_view, TextList>;

template <typename T>
Cell cellOf(const T& value) {
  if constexpr (std::is_same_v<T, typename ValueOf<T>::type>) {
    return value;
  } else {
    if (!value) return std::monostate{};
    return *value;
  }
}

}  // namespace result_fields

// The columns of --format=csv, and of --format=csv --orders.
inline constexpr auto kSummaryColumns = result_fields::columnsOf<kSummaryFields>();
inline constexpr auto kOrderColumns = result_fields::columnsOf<kOrderFields>();

// Calls `cell` with the value of each column of the data set's row, in the
// order of kSummaryColumns: of the column's type, an std::optional where it
// may be empty.
template <typename Visit>
void forEachSummaryCell(const DataSetResult& result, Visit&& cell) {
  result_fields::forEachField(kSummaryFields, [&](const auto& field) {
    if constexpr (result_fields::kIsCell<decltype(field.value(result))>) {
      if (!field.column.empty()) cell(field.value(result));
    }
  });
}

// The same for the row of one order, in the order of kOrderColumns; without
// an order (nullptr), the row of a data set that has none to show.
template <typename Visit>
void forEachOrderCell(const DataSetResult& result, const OrderRow* row, Visit&& cell) {
  result_fields::forEachField(kOrderFields, [&](const auto& field) {
    if (!field.column.empty()) cell(field.value(result, row));
  });
}

// Calls `visit` with each row the order table holds for a data set, as the
// order shown: the row of every order when the computation succeeded, one
// row without an order (nullptr) when it failed.
template <typename Visit>
void forEachOrderRow(const DataSetResult& result, Visit&& visit) {
  const std::optional<std::span<const OrderRow>> rows = result_fields::shownOrders(result);
  if (!rows) {
    visit(static_cast<const OrderRow*>(nullptr));
    return;
  }
  for (const OrderRow& row : *rows) visit(&row);
}

// The cells of a data set's row, and of an order's row, gathered in order.
inline std::array<result_fields::Cell, kSummaryColumns.size()> summaryCells(
    const DataSetResult& result) {
  std::array<result_fields::Cell, kSummaryColumns.size()> cells{};
  std::size_t at = 0;
  forEachSummaryCell(result,
                     [&](const auto& value) { cells[at++] = result_fields::cellOf(value); });
  return cells;
}
inline std::array<result_fields::Cell, kOrderColumns.size()> orderCells(const DataSetResult& result,
                                                                        const OrderRow* row) {
  std::array<result_fields::Cell, kOrderColumns.size()> cells{};
  std::size_t at = 0;
  forEachOrderCell(result, row,
                   [&](const auto& value) { cells[at++] = result_fields::cellOf(value); });
  return cells;
}

}  // namespace jkspecies
