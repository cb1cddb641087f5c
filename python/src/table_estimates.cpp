#include "table_estimates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "jkspecies/result_fields.h"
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

py::list tallyEstimates(const TableTally& tally, Counting counting,
                        const std::vector<std::string>& titles, const Settings& settings,
                        bool orders, CoefficientForm form) {
  const std::size_t sets = tally.histograms.size();
  if (titles.size() != sets) throw py::value_error("a title per data set");
  const bool incidence = counting == Counting::kIncidence;
  const CoefficientForm taken = incidence ? form : CoefficientForm::kLimit;
  const auto frequenciesOf = [&](std::size_t set) {
    return incidence ? incidenceFrequencies(tally.histograms[set], tally.samples[set], taken)
                     : abundanceFrequencies(tally.histograms[set]);
  };
  // An incidence data set's samples are its rows, also beyond the 50 that t
  // keeps.
  const auto samplesOf = [&](std::size_t set) {
    return incidence ? std::optional<std::uint64_t>(tally.samples[set]) : std::nullopt;
  };
  // Room for every row: an order table has a row per order, or one for a
  // data set that fails.
  std::size_t rows = sets;
  if (orders) {
    rows = 0;
    const py::gil_scoped_release released;
    for (std::size_t set = 0; set < sets; ++set) {
      rows += std::max<std::size_t>(static_cast<std::size_t>(frequenciesOf(set).t), 1);
    }
  }
  const unsigned threads = threadsFor(sets, kDataSetsPerThread);
  ColumnWriter writer = orders ? ColumnWriter::newArrays(kOrderColumns, rows, threads)
                               : ColumnWriter::newArrays(kSummaryColumns, rows, threads);
  // One set of estimators a thread: a set is not to be shared.
  std::vector<EstimatorSet> estimators(threads, EstimatorSet(settings));
  std::vector<Frequencies> frequencies(std::min(kPiece, sets));
  std::vector<Estimate> estimates(frequencies.size());
  // Where each data set's rows begin, within the rows written so far.
  std::vector<std::size_t> firstRow(frequencies.size() + 1);
  std::size_t written = 0;
  inPieces(sets, kPiece, [&](std::size_t first, std::size_t end) {
    forEachTask(end - first, threads, [&](std::size_t i, unsigned thread) {
      const std::size_t set = first + i;
      frequencies[i] = frequenciesOf(set);
      estimates[i] =
          estimators[thread](frequencies[i].S, frequencies[i].frequencies(), samplesOf(set), taken);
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
      const Frequencies& f = frequencies[i];
      const DataSetResult result{static_cast<std::int64_t>(set + 1),
                                 trimmedTitle(titles[set]),
                                 f.S,
                                 static_cast<double>(f.t),
                                 f.frequencies(),
                                 estimates[i],
                                 settings.alpha,
                                 settings.level,
                                 samplesOf(set),
                                 taken};
      std::size_t row = firstRow[i];
      if (orders) {
        forEachOrderRow(result, [&](const OrderRow* order) {
          writer.write(row++, orderCells(result, order), thread);
        });
      } else {
        writer.write(row, summaryCells(result), thread);
      }
    });
  });
  writer.finishTexts(written);
  return writer.columns(written);
}

}  // namespace jkspecies::python
