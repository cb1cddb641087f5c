#include "table_estimates.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "double_arrays.h"
#include "jkspecies/result_fields.h"
#include "python_cells.h"

namespace jkspecies::python {

namespace py = pybind11;

CountTable countTable(py::array_t<double>& array) {
  if (array.ndim() != 2) throw py::value_error("a table of counts has two dimensions");
  array = readableDoubles(std::move(array));
  constexpr auto kDouble = static_cast<py::ssize_t>(sizeof(double));
  return CountTable{array.data(), static_cast<std::size_t>(array.shape(0)),
                    static_cast<std::size_t>(array.shape(1)), array.strides(0) / kDouble,
                    array.strides(1) / kDouble};
}

std::optional<std::pair<std::size_t, std::size_t>> firstInvalidCell(py::array_t<double> table) {
  const CountTable counts = countTable(table);
  const std::optional<CellPosition> cell = firstInvalidCount(counts);
  if (!cell) return std::nullopt;
  return std::pair{cell->row, cell->column};
}

py::list tableEstimates(Counting counting, py::array_t<double> table,
                        const py::array_t<std::int64_t>& codes,
                        const std::vector<std::string>& titles, const Settings& settings,
                        bool orders, CoefficientForm form) {
  const CountTable counts = countTable(table);
  // The core's table rules take counts only; Python names the cell first.
  if (firstInvalidCount(counts)) throw py::value_error("a cell of the table is no count");
  if (codes.ndim() != 1 || static_cast<std::size_t>(codes.shape(0)) != counts.rows) {
    throw py::value_error("one data set code per row of the table");
  }
  std::vector<std::vector<std::size_t>> rows(titles.size());
  const auto code = codes.unchecked<1>();
  for (py::ssize_t row = 0; row < code.shape(0); ++row) {
    if (code(row) < 0 || static_cast<std::size_t>(code(row)) >= titles.size()) {
      throw py::value_error("a data set code out of range");
    }
    rows[static_cast<std::size_t>(code(row))].push_back(static_cast<std::size_t>(row));
  }
  const bool incidence = counting == Counting::kIncidence;
  const CoefficientForm taken = incidence ? form : CoefficientForm::kLimit;
  EstimatorSet estimators(settings);
  py::list out;
  for (std::size_t set = 0; set < rows.size(); ++set) {
    const Frequencies frequencies = incidence ? incidenceFrequencies(counts, rows[set], taken)
                                              : abundanceFrequencies(counts, rows[set]);
    // An incidence data set's samples are its rows, also beyond the 50
    // that t keeps.
    const std::optional<std::uint64_t> samples =
        incidence ? std::optional<std::uint64_t>(rows[set].size()) : std::nullopt;
    const Estimate estimate = estimators(frequencies.S, frequencies.frequencies(), samples, taken);
    const DataSetResult result{static_cast<std::int64_t>(set + 1),
                               trimmedTitle(titles[set]),
                               frequencies.S,
                               static_cast<double>(frequencies.t),
                               frequencies.frequencies(),
                               estimate,
                               settings.alpha,
                               settings.level,
                               samples,
                               taken};
    if (orders) {
      forEachOrderRow(result,
                      [&](const OrderRow* row) { out.append(cellTuple(orderCells(result, row))); });
    } else {
      out.append(cellTuple(summaryCells(result)));
    }
  }
  return out;
}

}  // namespace jkspecies::python
