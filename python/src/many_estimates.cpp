#include "many_estimates.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "double_arrays.h"
#include "jkspecies/result_fields.h"

namespace jkspecies::python {

namespace py = pybind11;

using result_fields::Cell;
using result_fields::CellKind;
using result_fields::Column;

namespace {

// One column's values while the GIL is released: the buffer of its array,
// or, for text, the strings that become a list once it is held again.
struct ColumnValues {
  CellKind kind = CellKind::kText;
  double* numbers = nullptr;
  std::int64_t* integers = nullptr;
  std::vector<std::string> texts;
};

void store(ColumnValues& column, std::size_t row, const Cell& cell) {
  switch (column.kind) {
    case CellKind::kNumber: {
      const auto* number = std::get_if<double>(&cell);
      column.numbers[row] = number != nullptr ? *number : std::nan("");
      return;
    }
    case CellKind::kInteger: {
      const auto* integer = std::get_if<std::int64_t>(&cell);
      column.integers[row] = integer != nullptr ? *integer : kEmptyInteger;
      return;
    }
    case CellKind::kText: {
      const auto* text = std::get_if<std::string_view>(&cell);
      column.texts[row] = text != nullptr ? std::string(*text) : std::string();
      return;
    }
  }
}

// The texts as str objects; runs of the same text ("ok", "") share one.
py::list textList(const std::vector<std::string>& texts) {
  py::list list(texts.size());
  py::str last;
  const std::string* lastText = nullptr;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    if (lastText == nullptr || texts[row] != *lastText) {
      last = py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
          texts[row].data(), static_cast<Py_ssize_t>(texts[row].size()), "replace"));
      if (!last) throw py::error_already_set();
      lastText = &texts[row];
    }
    list[row] = last;
  }
  return list;
}

}  // namespace

py::list manyEstimates(py::array_t<double> S, py::array_t<double> F, const Settings& settings) {
  S = readableDoubles(std::move(S));
  F = readableDoubles(std::move(F));
  if (S.ndim() != 1 || F.ndim() != 2 || S.shape(0) != F.shape(0)) {
    throw py::value_error("S of length m and F of m rows");
  }
  const auto sets = static_cast<std::size_t>(S.shape(0));
  const auto classes = static_cast<std::size_t>(F.shape(1));
  std::vector<py::array> arrays;
  std::vector<ColumnValues> columns;
  for (const Column& column : kSummaryColumns) {
    ColumnValues values;
    values.kind = column.kind;
    if (column.kind == CellKind::kNumber) {
      py::array_t<double> array(static_cast<py::ssize_t>(sets));
      values.numbers = array.mutable_data();
      arrays.push_back(array);
    } else if (column.kind == CellKind::kInteger) {
      py::array_t<std::int64_t> array(static_cast<py::ssize_t>(sets));
      values.integers = array.mutable_data();
      arrays.push_back(array);
    } else {
      values.texts.resize(sets);
      arrays.emplace_back();
    }
    columns.push_back(std::move(values));
  }
  const auto s = S.unchecked<1>();
  const auto f = F.unchecked<2>();
  {
    const py::gil_scoped_release released;
    const Estimator estimator(settings);
    const CoefficientForm form =
        settings.samples ? CoefficientForm::kFinite : CoefficientForm::kLimit;
    std::vector<double> frequencies(classes);
    for (std::size_t set = 0; set < sets; ++set) {
      const auto row = static_cast<py::ssize_t>(set);
      for (std::size_t i = 0; i < classes; ++i)
        frequencies[i] = f(row, static_cast<py::ssize_t>(i));
      const std::span<const double> given(frequencies);
      const Estimate estimate = estimator(s(row), given);
      const DataSetResult result{static_cast<std::int64_t>(set + 1),
                                 std::string_view(),
                                 s(row),
                                 static_cast<double>(classes),
                                 given,
                                 estimate,
                                 settings.alpha,
                                 settings.level,
                                 settings.samples,
                                 form};
      const auto cells = summaryCells(result);
      for (std::size_t column = 0; column < columns.size(); ++column) {
        store(columns[column], set, cells[column]);
      }
    }
  }
  py::list out;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const std::string_view name = kSummaryColumns[column].name;
    const py::object values = columns[column].kind == CellKind::kText
                                  ? py::object(textList(columns[column].texts))
                                  : py::object(arrays[column]);
    out.append(py::make_tuple(py::str(name.data(), name.size()), values));
  }
  return out;
}

}  // namespace jkspecies::python
