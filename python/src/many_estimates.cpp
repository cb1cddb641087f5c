/*
 * Estimates every row of F with its S in one call and writes each summary into the record of the
 * same index. The arrays are made readable, checked and bound to the writer first; the loop then
 * runs in pieces without the GIL, and the text cells and the warning's sentence are finished after
 * it. One estimator, one frequency buffer and one text buffer serve all data sets.
 */
#include "many_estimates.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "double_arrays.h"
#include "jkspecies/result_fields.h"
#include "result_columns.h"
#include "work_threads.h"

namespace jkspecies::python {

namespace py = pybind11;

namespace {

// Data sets between two looks at the signals: a few milliseconds.
constexpr std::size_t kPiece = 4096;

}  // namespace

std::string fillManyEstimates(const py::array& records, py::array_t<double> S,
                              py::array_t<double> F, const Settings& settings) {
  S = readableDoubles(std::move(S));
  F = readableDoubles(std::move(F));
  // The dimensions are tested before the shapes they guard, so that an array of no dimensions gets
  // this message and not an index error.
  if (S.ndim() != 1 || F.ndim() != 2 || S.shape(0) != F.shape(0) || records.ndim() != 1 ||
      records.shape(0) != S.shape(0)) {
    throw py::value_error("S of length m, F of m rows and m records");
  }
  const auto sets = static_cast<std::size_t>(S.shape(0));
  const auto classes = static_cast<std::size_t>(F.shape(1));
  ColumnWriter writer = ColumnWriter::recordFields(kSummaryColumns, records);
  const auto s = S.unchecked<1>();
  const auto f = F.unchecked<2>();
  const Estimator estimator(settings);
  const CoefficientForm form =
      settings.samples ? CoefficientForm::kFinite : CoefficientForm::kLimit;
  // Refilled for each data set. The result holds only a view of it, so a summary must be written
  // before the next row is read.
  std::vector<double> frequencies(classes);
  const double z = intervalQuantile(settings.level);
  std::string texts;
  CallWarning warning;
  inPieces(sets, kPiece, [&](std::size_t first, std::size_t end) {
    for (std::size_t set = first; set < end; ++set) {
      const auto row = static_cast<py::ssize_t>(set);
      for (std::size_t i = 0; i < classes; ++i)
        frequencies[i] = f(row, static_cast<py::ssize_t>(i));
      const std::span<const double> given(frequencies);
      const Estimate estimate = estimator(s(row), given);
      DataSetResult result{static_cast<std::int64_t>(set + 1),
                           std::string_view(),
                           s(row),
                           static_cast<double>(classes),
                           given,
                           estimate,
                           settings.alpha,
                           settings.level,
                           settings.samples,
                           form,
                           {},
                           {},
                           {}};
      warning.note(
          result,
          completeResult(result, countsRichnessData(s(row), given, settings.samples), z, texts));
      writer.write(set, summaryCells(result));
    }
  });
  writer.finishTexts(sets);
  if (warning.count() == 0) return {};
  // Data sets are numbered from 1 and rows of F from 0: data set 3 is named "row 2 of F".
  return warning.sentence(sets, "row " + std::to_string(warning.number() - 1) + " of F");
}

}  // namespace jkspecies::python
