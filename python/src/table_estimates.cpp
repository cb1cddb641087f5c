#include "table_estimates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jkspecies/result_fields.h"
#include "python_cells.h"
#include "result_columns.h"
#include "work_threads.h"

namespace jkspecies::python {

namespace py = pybind11;

namespace {

// Data sets estimated between two looks at the signals, and per thread at
// least.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kDataSetsPerThread = 1024;

}  // namespace

py::tuple tallyEstimates(const TableTallies& tallies, const std::vector<std::string>& titles,
                         const Settings& settings, bool orders, CoefficientForm form,
                         const TableNaming& naming) {
  const std::size_t sets = tallies.dataSets.size();
  if (titles.size() != sets) throw py::value_error("a title per data set");
  const auto dataSetOf = [&](std::size_t set) {
    return tableDataSet(tallies.dataSets[set], tallies.kind, form);
  };
  // Room for every row: an order table has a row per order, or one for a
  // data set that fails.
  std::size_t rows = sets;
  if (orders) {
    rows = 0;
    const py::gil_scoped_release released;
    for (std::size_t set = 0; set < sets; ++set) {
      rows += std::max<std::size_t>(static_cast<std::size_t>(dataSetOf(set).frequencies.t), 1);
    }
  }
  const unsigned threads = threadsFor(sets, kDataSetsPerThread);
  ColumnWriter writer = orders ? ColumnWriter::newArrays(kOrderColumns, rows, threads)
                               : ColumnWriter::newArrays(kSummaryColumns, rows, threads);
  const double z = intervalQuantile(settings.level);
  // One set of estimators, warnings' texts and call warning a thread: none
  // is to be shared.
  std::vector<EstimatorSet> estimators(threads, EstimatorSet(settings));
  std::vector<std::string> texts(threads);
  std::vector<CallWarning> warnings(threads);
  warnings[0].noteTable(tableAdvice(tallies.counts, naming));
  std::vector<TableDataSet> data(std::min(kPiece, sets));
  std::vector<Estimate> estimates(data.size());
  // Where each data set's rows begin, within the rows written so far.
  std::vector<std::size_t> firstRow(data.size() + 1);
  std::size_t written = 0;
  inPieces(sets, kPiece, [&](std::size_t first, std::size_t end) {
    forEachTask(end - first, threads, [&](std::size_t i, unsigned thread) {
      const std::size_t set = first + i;
      data[i] = dataSetOf(set);
      const Frequencies& f = data[i].frequencies;
      estimates[i] = estimators[thread](f.S, f.frequencies(), data[i].samples, data[i].form);
    });
    const std::size_t count = end - first;
    firstRow[0] = written;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t shown = !orders ? 1 : estimates[i].ok() ? estimates[i].orders().size() : 1;
      firstRow[i + 1] = firstRow[i] + shown;
    }
    written = firstRow[count];
    // Each data set's rows where they go, a few threads at once.
    forEachTask(count, threads, [&](std::size_t i, unsigned thread) {
      const std::size_t set = first + i;
      const Frequencies& f = data[i].frequencies;
      DataSetResult result{static_cast<std::int64_t>(set + 1),
                           trimmedTitle(titles[set]),
                           f.S,
                           static_cast<double>(f.t),
                           f.frequencies(),
                           estimates[i],
                           settings.alpha,
                           settings.level,
                           data[i].samples,
                           data[i].form,
                           {},
                           {},
                           {}};
      const std::string_view warned = completeResult(result, data[i].richness, z, texts[thread]);
      warnings[thread].note(result, warned);
      std::size_t row = firstRow[i];
      if (orders) {
        // As the program's --orders writes them: the order rows show neither
        // Chao's estimate nor ACE/ICE, nor the notes about them.
        result.warnings = warned;
        forEachOrderRow(result, [&](const OrderRow* order) {
          writer.write(row++, orderCells(result, order), thread);
        });
      } else {
        writer.write(row, summaryCells(result), thread);
      }
    });
  });
  writer.finishTexts(written);
  for (std::size_t thread = 1; thread < warnings.size(); ++thread)
    warnings[0].merge(warnings[thread]);
  const std::string warning = warnings[0].sentence(sets);
  return py::make_tuple(writer.columns(written),
                        warning.empty() ? py::object(py::none()) : textObject(warning));
}

}  // namespace jkspecies::python
