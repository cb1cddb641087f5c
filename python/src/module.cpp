// jkspecies._core: the core and the machine-readable columns for Python.
// Every value comes from the core and every cell from jkspecies/result_fields.h;
// the package's Python code shapes them into results and DataFrames.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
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
#include "result_columns.h"
#include "table_estimates.h"
#include "table_tallies.h"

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

Grouping groupingOf(const py::array_t<std::int64_t>& codes, std::size_t dataSets) {
  if (codes.ndim() != 1) throw py::value_error("the data set codes are one-dimensional");
  Grouping grouping;
  grouping.dataSets = dataSets;
  const auto code = codes.unchecked<1>();
  grouping.dataSetOf.resize(static_cast<std::size_t>(code.shape(0)));
  for (py::ssize_t i = 0; i < code.shape(0); ++i)
    grouping.dataSetOf[static_cast<std::size_t>(i)] = code(i);
  return grouping;
}

Counting countingOf(bool incidence) {
  return incidence ? Counting::kIncidence : Counting::kAbundance;
}

// A tally and how it was counted, for Python to hold between the reading and
// the estimation (a cell that is no count is named in between).
struct HeldTally {
  TableTally tally;
  Counting counting;
};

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
  py::class_<HeldTally>(m, "Tally", "A table read as the histograms of its data sets.")
      .def_property_readonly(
          "invalid",
          [](const HeldTally& held) -> py::object {
            if (!held.tally.invalid) return py::none();
            return py::make_tuple(held.tally.invalid->first, held.tally.invalid->second);
          },
          "None, or the (row, column) of the first cell that is no count, row by row.")
      .def_property_readonly("data_sets",
                             [](const HeldTally& held) { return held.tally.histograms.size(); });
  m.def(
      "tally_array",
      [](const py::array& table, int samplesAxis, const py::array_t<std::int64_t>& codes,
         std::size_t dataSets, bool incidence) {
        const DenseLines lines = arrayLines(table, samplesAxis);
        return HeldTally{
            tallyDense(lines, groupingOf(codes, dataSets), countingOf(incidence), samplesAxis == 0),
            countingOf(incidence)};
      },
      py::arg("table"), py::arg("samples_axis"), py::arg("codes"), py::arg("data_sets"),
      py::arg("incidence"),
      "A 2-D array of counts, the samples along samples_axis, sample s in data set codes[s] "
      "(-1: none).");
  m.def(
      "tally_lines",
      [](const py::list& arrays, std::size_t length, bool linesAreSamples,
         const py::array_t<std::int64_t>& codes, std::size_t dataSets, bool incidence,
         bool samplesAreRows) {
        const DenseLines lines = columnLines(arrays, length, linesAreSamples);
        return HeldTally{
            tallyDense(lines, groupingOf(codes, dataSets), countingOf(incidence), samplesAreRows),
            countingOf(incidence)};
      },
      py::arg("lines"), py::arg("length"), py::arg("lines_are_samples"), py::arg("codes"),
      py::arg("data_sets"), py::arg("incidence"), py::arg("samples_are_rows"),
      "1-D arrays of counts of one length, each a sample's or a species'.");
  m.def(
      "tally_sparse",
      [](py::array indptr, py::array indices, py::array data, std::size_t lines, std::size_t length,
         bool linesAreSamples, const py::array_t<std::int64_t>& codes, std::size_t dataSets,
         bool incidence, bool samplesAreRows) {
        const SparseLines table{
            std::move(indptr), std::move(indices), std::move(data), lines, length, linesAreSamples};
        return HeldTally{
            tallySparse(table, groupingOf(codes, dataSets), countingOf(incidence), samplesAreRows),
            countingOf(incidence)};
      },
      py::arg("indptr"), py::arg("indices"), py::arg("data"), py::arg("lines"), py::arg("length"),
      py::arg("lines_are_samples"), py::arg("codes"), py::arg("data_sets"), py::arg("incidence"),
      py::arg("samples_are_rows"),
      "Compressed sparse lines of counts in scipy's canonical form, each a sample's or a "
      "species'.");
  m.def(
      "estimate_tally",
      [](const HeldTally& held, const std::vector<std::string>& titles, double alpha, double level,
         bool orders, bool finite) {
        return tallyEstimates(held.tally, held.counting, titles, settingsOf(alpha, level), orders,
                              finite ? CoefficientForm::kFinite : CoefficientForm::kLimit);
      },
      py::arg("tally"), py::arg("titles"), py::arg("alpha"), py::arg("level"), py::arg("orders"),
      py::arg("finite"),
      "The data sets of a tally: [(name, kind, values, mask or None), ...] of the summary "
      "columns, or of the order columns.");
  // numpy.empty fills each object field of a record array with None, one at
  // a time, which costs as much as the estimation; a new array of numpy's C
  // interface starts them NULL, which numpy takes as None, and the estimates
  // fill every field.
  m.def(
      "empty_records",
      [](const py::dtype& dtype, py::ssize_t count) {
        return py::array(dtype, std::vector<py::ssize_t>{count});
      },
      py::arg("dtype"), py::arg("count"),
      "An array of count records of dtype whose fields the estimates fill.");
  m.def(
      "fill_many",
      [](const py::array& records, py::array_t<double> S, py::array_t<double> F, double alpha,
         double level, std::optional<std::uint64_t> samples) {
        fillManyEstimates(records, std::move(S), std::move(F), settingsOf(alpha, level, samples));
      },
      py::arg("records"), py::arg("S"), py::arg("F"), py::arg("alpha"), py::arg("level"),
      py::arg("samples"),
      "Many data sets, S[i] and row i of F, into records[i], without the GIL; with samples K in "
      "the finite form of K samples.");
  m.def(
      "shortest_text",
      [](double value) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
      },
      py::arg("value"),
      "The shortest text that reads back as the same double, as the program writes it.");
}
