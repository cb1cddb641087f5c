// The estimation of one data set: estimates, tests between orders and the
// interpolation, with the report written to a sink that only counts.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_streams.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "estimation/interpolation.h"
#include "estimation/jackknife_estimates.h"
#include "estimation/order_tests.h"
#include "output/report_writer.h"

namespace jkspecies::bench {
namespace {

DataSet makeDataSet(double S, const std::vector<double>& frequencies) {
  DataSet dataSet;
  dataSet.S = S;
  dataSet.t = static_cast<double>(frequencies.size());
  for (std::size_t i = 0; i < frequencies.size(); ++i) dataSet.f[i + 1] = frequencies[i];
  return dataSet;
}

// The sample data set: S = 31, f = 20 5 3 2 1.
DataSet fiveClasses() { return makeDataSet(31, {20, 5, 3, 2, 1}); }

// Fifty classes falling off by 15% from 400, with a full report.
DataSet fiftyClasses() {
  return makeDataSet(2666,
                     {400, 340, 289, 246, 209, 177, 151, 128, 109, 93, 79, 67, 57, 48, 41, 35, 30,
                      25,  21,  18,  16,  13,  11,  10,  8,   7,   6,  5,  4,  4,  3,  3,  2,  2,
                      2,   1,   1,   1,   1,   1,   1,   1,   0,   0,  0,  0,  0,  0,  0,  0});
}

void estimateDataSet(benchmark::State& state, const DataSet& dataSet) {
  CountingSink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  for (auto _ : state) {
    const JackknifeTable table = computeEstimates(dataSet);
    const OrderTests tests = runTests(dataSet, table, report);
    benchmark::DoNotOptimize(interpolate(dataSet, table, tests, report));
  }
  output.flush();
  benchmark::DoNotOptimize(sink.count());
  state.SetItemsProcessed(state.iterations());
}

void BM_EstimateFiveClasses(benchmark::State& state) { estimateDataSet(state, fiveClasses()); }
BENCHMARK(BM_EstimateFiveClasses);

void BM_EstimateFiftyClasses(benchmark::State& state) { estimateDataSet(state, fiftyClasses()); }
BENCHMARK(BM_EstimateFiftyClasses);

// The jackknife table alone, without tests or report.
void computeTable(benchmark::State& state, const DataSet& dataSet) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(computeEstimates(dataSet));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_JackknifeTableFiveClasses(benchmark::State& state) { computeTable(state, fiveClasses()); }
BENCHMARK(BM_JackknifeTableFiveClasses);

void BM_JackknifeTableFiftyClasses(benchmark::State& state) { computeTable(state, fiftyClasses()); }
BENCHMARK(BM_JackknifeTableFiftyClasses);

}  // namespace
}  // namespace jkspecies::bench
