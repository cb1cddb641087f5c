// jkspecies._core: the core and the machine-readable columns for Python.
// Every value comes from the core and every cell from jkspecies/result_fields.h;
// the package's Python code shapes them into results and DataFrames.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "double_arrays.h"
#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"
#include "many_estimates.h"
#include "python_cells.h"
#include "table_estimates.h"

namespace py = pybind11;

namespace jkspecies::python {
namespace {

Settings settingsOf(double alpha, double level,
                    std::optional<std::uint64_t> samples = std::nullopt) {
  Settings settings;
  settings.alpha = alpha;
  settings.level = level;
  settings.interval = true;
  settings.samples = samples;
  return settings;
}

CoefficientForm formOf(const Settings& settings) {
  return settings.samples ? CoefficientForm::kFinite : CoefficientForm::kLimit;
}

py::str text(std::string_view value) { return {value.data(), value.size()}; }

// One data set, untitled and numbered 1: its summary row and the rows of its
// orders (none when the computation failed). With `samples`, in the finite
// form of that many samples, as the program's --samples.
py::tuple estimateOne(double S, const py::array_t<double>& f, double alpha, double level,
                      std::optional<std::uint64_t> samples) {
  if (f.ndim() != 1) throw py::value_error("the frequencies are one-dimensional");
  const py::array_t<double> readable = readableDoubles(f);
  const auto values = readable.unchecked<1>();
  std::vector<double> held(static_cast<std::size_t>(values.shape(0)));
  for (py::ssize_t i = 0; i < values.shape(0); ++i) held[static_cast<std::size_t>(i)] = values(i);
  const std::span<const double> frequencies(held);
  const Settings settings = settingsOf(alpha, level, samples);
  const Estimate estimate = jkspecies::estimate(S, frequencies, settings);
  const DataSetResult result{1,
                             std::string_view(),
                             S,
                             static_cast<double>(frequencies.size()),
                             frequencies,
                             estimate,
                             settings.alpha,
                             settings.level,
                             samples,
                             formOf(settings)};
  py::list orders;
  if (estimate.ok()) {
    for (const OrderRow& row : estimate.orders())
      orders.append(cellTuple(orderCells(result, &row)));
  }
  return py::make_tuple(cellTuple(summaryCells(result)), orders);
}

py::list tableFunction(Counting counting, py::array_t<double> table,
                       const py::array_t<std::int64_t>& codes,
                       const std::vector<std::string>& titles, double alpha, double level,
                       bool orders, CoefficientForm form) {
  return tableEstimates(counting, std::move(table), codes, titles, settingsOf(alpha, level), orders,
                        form);
}

}  // namespace
}  // namespace jkspecies::python

PYBIND11_MODULE(_core, m) {
  using namespace jkspecies;
  using namespace jkspecies::python;
  m.doc() = "The jkspecies core and its result columns (private: use the jkspecies package).";

  m.attr("DEFAULT_ALPHA") = kDefaultAlpha;
  m.attr("DEFAULT_LEVEL") = kDefaultLevel;
  m.attr("MAX_CLASSES") = kMaxClasses;
  m.attr("STATUS_OK") = text(Estimate().status);
  m.attr("EMPTY_INTEGER") = kEmptyInteger;
  // An order's row begins with its data set's number and title, and ends with
  // the level it was tested at, the status and the message of its data set.
  constexpr std::size_t kOrderWidth = kOrderColumns.size();
  m.attr("DATA_SET") = text(kOrderColumns[0].name);
  m.attr("TITLE") = text(kOrderColumns[1].name);
  m.attr("ALPHA") = text(kOrderColumns[kOrderWidth - 3].name);
  m.attr("STATUS") = text(kOrderColumns[kOrderWidth - 2].name);
  m.attr("MESSAGE") = text(kOrderColumns[kOrderWidth - 1].name);
  m.attr("SUMMARY_COLUMNS") = columnList(kSummaryColumns);
  m.attr("ORDER_COLUMNS") = columnList(kOrderColumns);

  m.def("valid_alpha", &isValidAlpha, py::arg("alpha"),
        "Whether alpha may be the significance level of the tests between orders.");
  m.def("valid_level", &isValidLevel, py::arg("level"),
        "Whether level may be the confidence level of the interval.");
  m.def("estimate", &estimateOne, py::arg("S"), py::arg("f"), py::arg("alpha"), py::arg("level"),
        py::arg("samples"),
        "One data set: (summary cells, [order cells, ...]) in the columns' order; with samples "
        "K, in the finite form of K samples.");
  m.def("first_invalid_cell", &firstInvalidCell, py::arg("table"),
        "The (row, column) of the first cell that is not a whole count of at least 0, or None.");
  m.def(
      "incidence",
      [](py::array_t<double> table, const py::array_t<std::int64_t>& codes,
         const std::vector<std::string>& titles, double alpha, double level, bool orders,
         bool finite) {
        return tableFunction(Counting::kIncidence, std::move(table), codes, titles, alpha, level,
                             orders, finite ? CoefficientForm::kFinite : CoefficientForm::kLimit);
      },
      py::arg("table"), py::arg("codes"), py::arg("titles"), py::arg("alpha"), py::arg("level"),
      py::arg("orders"), py::arg("finite"),
      "Incidence data sets of a table (rows: samples), row r in data set codes[r], in the "
      "finite form of each one's samples or in the limit form: the rows of the summary or of "
      "the order table, as tuples of cells.");
  m.def(
      "abundance",
      [](py::array_t<double> table, const py::array_t<std::int64_t>& codes,
         const std::vector<std::string>& titles, double alpha, double level, bool orders) {
        return tableFunction(Counting::kAbundance, std::move(table), codes, titles, alpha, level,
                             orders, CoefficientForm::kLimit);
      },
      py::arg("table"), py::arg("codes"), py::arg("titles"), py::arg("alpha"), py::arg("level"),
      py::arg("orders"),
      "Abundance data sets of a table (rows: sites, pooled by data set), row r in data set "
      "codes[r]: the rows of the summary or of the order table, as tuples of cells.");
  // numpy.empty fills each object field of a record array with None, one at
  // a time, which costs as much as the estimation; a new array of numpy's C
  // interface starts them NULL, which numpy takes as None, and the caller
  // assigns every field at once.
  m.def(
      "empty_records",
      [](const py::dtype& dtype, py::ssize_t count) {
        return py::array(dtype, std::vector<py::ssize_t>{count});
      },
      py::arg("dtype"), py::arg("count"),
      "An array of count records of dtype whose fields the caller assigns whole.");
  m.def(
      "estimate_many",
      [](py::array_t<double> S, py::array_t<double> F, double alpha, double level,
         std::optional<std::uint64_t> samples) {
        return manyEstimates(std::move(S), std::move(F), settingsOf(alpha, level, samples));
      },
      py::arg("S"), py::arg("F"), py::arg("alpha"), py::arg("level"), py::arg("samples"),
      "Many data sets, S[i] and row i of F, without the GIL, with samples K in the finite form "
      "of K samples: [(column name, values), ...].");
}
