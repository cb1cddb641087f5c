// jkspecies._core: the core and the machine-readable columns for Python.
// Every value comes from the core and every cell from jkspecies/result_fields.h;
// the package's Python code shapes them into results and DataFrames.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "count_lines.h"
#include "double_arrays.h"
#include "jkspecies/jkspecies.h"
#include "jkspecies/result_fields.h"
#include "many_estimates.h"
#include "python_cells.h"
#include "result_columns.h"
#include "table_estimates.h"

namespace py = pybind11;

namespace jkspecies::python {
namespace {

// Binds the core to Python: arguments become settings, spans and codes, and results go back as
// tuples, columns and texts. Typed counts take one call, estimate for a single data set or
// fill_many for many. Tables take two: a tally function reads the cells into a Tally, and
// estimate_tally turns that into columns and a warning. The Tally is only read there, so it can be
// estimated again at another alpha or level without reading the table anew.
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

// Built from pointer and length, because a string_view need not end in a null character.
py::str text(std::string_view value) { return {value.data(), value.size()}; }

// One data set, untitled and numbered 1: its summary row, the rows of its
// orders (none when the computation failed) and its warning, as the
// program gives them for typed counts. With `samples`, in the finite form of
// that many samples, as the program's --samples.
py::tuple estimateOne(double S, const py::array_t<double>& f, double alpha, double level,
                      std::optional<std::uint64_t> samples) {
  // Tested before unchecked<1>(), so that a wrong shape raises a ValueError with this text.
  if (f.ndim() != 1) throw py::value_error("the frequencies are one-dimensional");
  const py::array_t<double> readable = readableDoubles(f);
  const auto values = readable.unchecked<1>();
  std::vector<double> held(static_cast<std::size_t>(values.shape(0)));
  // Copied because a span has no stride: f[::2] has stride 16, which readableDoubles lets through,
  // yet its values do not lie side by side.
  for (py::ssize_t i = 0; i < values.shape(0); ++i) held[static_cast<std::size_t>(i)] = values(i);
  const std::span<const double> frequencies(held);
  const Settings settings = settingsOf(alpha, level, samples);
  const Estimate estimate = jkspecies::estimate(S, frequencies, settings);
  DataSetResult result{1,
                       std::string_view(),
                       S,
                       static_cast<double>(frequencies.size()),
                       frequencies,
                       estimate,
                       settings.alpha,
                       settings.level,
                       samples,
                       formOf(settings),
                       {},
                       {},
                       {}};
  // The result and `warned` hold views, so `held` and `texts` must both live until the last order
  // row has been turned into cells.
  std::string texts;
  const std::string_view warned = completeResult(
      result, countsRichnessData(S, frequencies, samples), intervalQuantile(settings.level), texts);
  CallWarning warning;
  warning.note(result, warned);
  // Made before result.warnings is replaced below; later, the summary row would lose its notes
  // about Chao's estimate and ACE/ICE.
  const py::tuple summary = cellTuple(summaryCells(result));
  // The order rows, as the program's --orders writes them, show neither
  // Chao's estimate nor ACE/ICE, nor the notes about them.
  result.warnings = warned;
  py::list orders;
  if (estimate.ok()) {
    for (const OrderRow& row : estimate.orders())
      orders.append(cellTuple(orderCells(result, &row)));
  }
  const std::string sentence = warning.sentence(1, "jackknife");
  return py::make_tuple(summary, orders,
                        sentence.empty() ? py::object(py::none()) : textObject(sentence));
}

// The tally runs without the GIL, so it gets a copy of the codes that no Python code can change
// meanwhile. Reading through the accessor also closes the gaps of a stepped view.
std::vector<std::int64_t> codesOf(const py::array_t<std::int64_t>& codes) {
  if (codes.ndim() != 1) throw py::value_error("the data set codes are one-dimensional");
  const auto code = codes.unchecked<1>();
  std::vector<std::int64_t> out(static_cast<std::size_t>(code.shape(0)));
  for (py::ssize_t i = 0; i < code.shape(0); ++i) out[static_cast<std::size_t>(i)] = code(i);
  return out;
}

RichnessData::Kind kindOf(bool incidence) {
  return incidence ? RichnessData::Kind::kIncidence : RichnessData::Kind::kAbundance;
}

// The column of `columns` named `name`: a compile-time error where there is
// none, so that no column is found by its place.
template <std::size_t kCount>
consteval std::string_view columnNamed(const std::array<Column, kCount>& columns,
                                       std::string_view name) {
  for (const Column& column : columns) {
    if (column.name == name) return column.name;
  }
  // A throw reached in a consteval function is a compile error, so a misspelt column name stops
  // the build and nothing is ever raised at run time.
  throw "no column of that name";
}

// The order columns that an order has of its own (those of each object of a
// JSON line's "orders"), not repeated from its data set.
py::list ownOrderColumns() {
  py::list names;
  result_fields::forEachField(kOrderFields, [&names](const auto& field) {
    // Both names are needed: a field without a column cannot be named in a table, and one without
    // a JSON key is not the order's own.
    if (!field.column.empty() && !field.json.key.empty()) names.append(text(field.column));
  });
  return names;
}

}  // namespace
}  // namespace jkspecies::python

// Runs once, at import. The name _core must match that of the extension file, because Python looks
// for an init function of that name in it.
PYBIND11_MODULE(_core, m) {
  using namespace jkspecies;
  using namespace jkspecies::python;
  m.doc() = "The jkspecies core and its result columns (private: use the jkspecies package).";

  m.attr("DEFAULT_ALPHA") = kDefaultAlpha;
  m.attr("DEFAULT_LEVEL") = kDefaultLevel;
  m.attr("MAX_CLASSES") = kMaxClasses;
  // Read from a default Estimate, so Python compares with the core's own text; a change of that
  // default status changes this constant too.
  m.attr("STATUS_OK") = text(Estimate().status);
  m.attr("EMPTY_INTEGER") = kEmptyInteger;
  // The columns the package's Python code names, found by their names.
  m.attr("DATA_SET") = text(columnNamed(kSummaryColumns, "data_set"));
  m.attr("TITLE") = text(columnNamed(kSummaryColumns, "title"));
  m.attr("STATUS") = text(columnNamed(kSummaryColumns, "status"));
  m.attr("MESSAGE") = text(columnNamed(kSummaryColumns, "message"));
  m.attr("WARNINGS") = text(columnNamed(kSummaryColumns, "warnings"));
  m.attr("SUMMARY_COLUMNS") = columnList(kSummaryColumns);
  m.attr("ORDER_COLUMNS") = columnList(kOrderColumns);
  m.attr("ORDER_OWN_COLUMNS") = ownOrderColumns();

  m.def("valid_alpha", &isValidAlpha, py::arg("alpha"),
        "Whether alpha may be the significance level of the tests between orders.");
  m.def("valid_level", &isValidLevel, py::arg("level"),
        "Whether level may be the confidence level of the interval.");
  // samples has no default here, so the caller always passes it; None becomes an empty optional
  // and gives the limit form.
  m.def("estimate", &estimateOne, py::arg("S"), py::arg("f"), py::arg("alpha"), py::arg("level"),
        py::arg("samples"),
        "One data set: (summary cells, [order cells, ...], warning or None) in the columns' "
        "order; with samples K, in the finite form of K samples.");
  // No constructor is bound, so Python gets a Tally only from the tally functions. It can read
  // these two properties and otherwise just hands the object back to estimate_tally.
  py::class_<TableTallies>(m, "Tally", "A table read as the tallies of its data sets.")
      .def_property_readonly(
          "invalid",
          [](const TableTallies& tallies) -> py::object {
            if (!tallies.invalid) return py::none();
            return py::make_tuple(tallies.invalid->row, tallies.invalid->column);
          },
          "None, or the (row, column) of the first cell that is no count, row by row.")
      .def_property_readonly("data_sets",
                             [](const TableTallies& tallies) { return tallies.dataSets.size(); });
  // The table is taken as a plain py::array so that its dtype arrives unchanged and cellTypeOf can
  // refuse it; an array_t<double> would have converted the cells first. The codes are an array_t,
  // so other integer widths are converted to int64.
  m.def(
      "tally_array",
      [](const py::array& table, int samplesAxis, const py::array_t<std::int64_t>& codes,
         std::size_t dataSets, bool incidence) {
        HeldLines lines = arrayLines(table, samplesAxis);
        return tallyLines(lines, codesOf(codes), dataSets, kindOf(incidence));
      },
      py::arg("table"), py::arg("samples_axis"), py::arg("codes"), py::arg("data_sets"),
      py::arg("incidence"),
      "A 2-D array of counts, the samples along samples_axis, sample s in data set codes[s] "
      "(-1: none).");
  // The two flags are independent. A DataFrame with samples as rows has species columns:
  // lines_are_samples is false and samples_are_rows true. With samples as columns, both are
  // reversed.
  m.def(
      "tally_lines",
      [](const py::list& arrays, std::size_t length, bool linesAreSamples,
         const py::array_t<std::int64_t>& codes, std::size_t dataSets, bool incidence,
         bool samplesAreRows) {
        HeldLines lines = columnLines(arrays, length, linesAreSamples, samplesAreRows);
        return tallyLines(lines, codesOf(codes), dataSets, kindOf(incidence));
      },
      py::arg("lines"), py::arg("length"), py::arg("lines_are_samples"), py::arg("codes"),
      py::arg("data_sets"), py::arg("incidence"), py::arg("samples_are_rows"),
      "1-D arrays of counts of one length, each a sample's or a species'.");
  m.def(
      "tally_sparse",
      [](py::array indptr, py::array indices, py::array data, std::size_t lines, std::size_t length,
         bool linesAreSamples, const py::array_t<std::int64_t>& codes, std::size_t dataSets,
         bool incidence, bool samplesAreRows) {
        HeldLines held = sparseLines(std::move(indptr), std::move(indices), std::move(data), lines,
                                     length, linesAreSamples, samplesAreRows);
        return tallyLines(held, codesOf(codes), dataSets, kindOf(incidence));
      },
      py::arg("indptr"), py::arg("indices"), py::arg("data"), py::arg("lines"), py::arg("length"),
      py::arg("lines_are_samples"), py::arg("codes"), py::arg("data_sets"), py::arg("incidence"),
      py::arg("samples_are_rows"),
      "Compressed sparse lines of counts in scipy's canonical form, each a sample's or a "
      "species'.");
  m.def(
      "estimate_tally",
      [](const TableTallies& tallies, const std::vector<std::string>& titles, double alpha,
         double level, bool orders, bool finite, const py::object& species,
         const std::optional<std::vector<std::size_t>>& speciesAt,
         const std::optional<std::string>& lastName, const std::string& last,
         const std::string& other, bool grouped) {
        // The labels' own UTF-8 where they are str, with no copy: a table may
        // name many species; others as str() gives them.
        std::vector<std::string_view> names;
        // Keeps each str alive, since the views in `names` point into the UTF-8 that the str
        // object itself holds. Without it, the text made from a label that is no str would be
        // freed at the end of its turn in the loop.
        std::vector<py::str> shown;
        if (!species.is_none()) {
          const py::sequence labels = py::reinterpret_borrow<py::sequence>(species);
          names.reserve(labels.size());
          shown.reserve(labels.size());
          for (const py::handle label : labels) {
            // A str label is only borrowed, with one more reference; an integer label 7 becomes a
            // new str "7".
            py::str text = py::isinstance<py::str>(label) ? py::reinterpret_borrow<py::str>(label)
                                                          : py::str(label);
            Py_ssize_t size = 0;
            const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
            // A label of no UTF-8 (a lone surrogate) is named by its place.
            if (bytes == nullptr) PyErr_Clear();
            // A label that failed still adds an empty name, so that names[j] stays the name of
            // species j.
            names.emplace_back(bytes == nullptr ? "" : bytes,
                               bytes == nullptr ? 0 : static_cast<std::size_t>(size));
            shown.push_back(std::move(text));
          }
        }
        // Filled by position, so the values must follow the order of TableNaming's members. Its
        // texts and spans are views of `names` and of the arguments, all of which live until the
        // call returns. The 0 makes unnamed species count from 0, as Python does, and an absent
        // species_at gives an empty span, which means that species j is at j.
        TableNaming naming{
            names,
            speciesAt ? std::span<const std::size_t>(*speciesAt) : std::span<const std::size_t>(),
            0,
            lastName ? std::optional<std::string_view>(*lastName) : std::nullopt,
            last,
            "the table",
            other,
            grouped};
        // The settings carry no number of samples here; whether the form is finite goes in as an
        // argument of its own.
        return tallyEstimates(tallies, titles, settingsOf(alpha, level), orders,
                              finite ? CoefficientForm::kFinite : CoefficientForm::kLimit, naming);
      },
      py::arg("tally"), py::arg("titles"), py::arg("alpha"), py::arg("level"), py::arg("orders"),
      py::arg("finite"), py::arg("species") = py::none(), py::arg("species_at") = py::none(),
      py::arg("last_name") = py::none(), py::arg("last") = "", py::arg("other") = "",
      py::arg("grouped") = false,
      "The data sets of a tally: ([(name, kind, values, mask or None), ...] of the summary "
      "columns, or of the order columns, and the call's warning or None), the warning first "
      "with the advice for the table: its species' names (or None) and their places among "
      "its rows or columns (or None, for 0, 1, ...), its last sample's name (or None) and "
      "place in words, and the argument that reads it the other way (or \"\").");
  // numpy.empty fills each object field of a record array with None, one at
  // a time, which costs as much as the estimation; a new array of numpy's C
  // interface starts them NULL, which numpy takes as None, and the estimates
  // fill every field.
  m.def(
      "empty_records",
      [](const py::dtype& dtype, py::ssize_t count) {
        // The braces make a shape of one element, hence one dimension of `count` records; in
        // parentheses, count would be the number of dimensions.
        return py::array(dtype, std::vector<py::ssize_t>{count});
      },
      py::arg("dtype"), py::arg("count"),
      "An array of count records of dtype whose fields the estimates fill.");
  // S and F may be converted to doubles on the way in, but records is a plain py::array: the
  // results are written into the caller's own memory, and a converted copy would leave that
  // unfilled.
  m.def(
      "fill_many",
      [](const py::array& records, py::array_t<double> S, py::array_t<double> F, double alpha,
         double level, std::optional<std::uint64_t> samples) {
        const std::string warning = fillManyEstimates(records, std::move(S), std::move(F),
                                                      settingsOf(alpha, level, samples));
        return warning.empty() ? py::object(py::none()) : textObject(warning);
      },
      py::arg("records"), py::arg("S"), py::arg("F"), py::arg("alpha"), py::arg("level"),
      py::arg("samples"),
      "Many data sets, S[i] and row i of F, into records[i], without the GIL; with samples K in "
      "the finite form of K samples. Returns the call's warning or None.");
  m.def(
      "shortest_text",
      [](double value) {
        char text[32];
        // to_chars writes no terminating null, so the string is built from the start of the buffer
        // up to the returned end. The longest such text of a double has 24 characters, as in
        // -2.2250738585072014e-308, so 32 suffice. The shorter notation wins: 100000.0 gives
        // "1e+05", 0.1 gives "0.1".
        return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
      },
      py::arg("value"),
      "The shortest text that reads back as the same double, as the program writes it.");
}
