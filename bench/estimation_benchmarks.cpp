// The estimation of one data set: estimates, tests between orders and the
// interpolation, with the report written to a sink that only counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_streams.h"
#include "console_io/record_writer.h"
#include "estimation/class_vector.h"
#include "estimation/failure.h"
#include "estimation/finite_sample_coefficients.h"
#include "estimation/jackknife_estimates.h"
#include "jkspecies/jkspecies.h"
#include "output/report_writer.h"

namespace jkspecies::bench {
namespace {

struct DataSet {
  double S;
  std::vector<double> f;
};

// The sample data set: S = 31, f = 20 5 3 2 1.
DataSet fiveClasses() { return {31, {20, 5, 3, 2, 1}}; }

// Fifty classes falling off by 15% from 400, with a full report.
DataSet fiftyClasses() {
  return DataSet{2666, {400, 340, 289, 246, 209, 177, 151, 128, 109, 93, 79, 67, 57, 48, 41, 35, 30,
                        25,  21,  18,  16,  13,  11,  10,  8,   7,   6,  5,  4,  4,  3,  3,  2,  2,
                        2,   1,   1,   1,   1,   1,   1,   1,   0,   0,  0,  0,  0,  0,  0,  0}};
}

// The estimate, then its report, as the program writes it.
void estimateDataSet(benchmark::State& state, const DataSet& dataSet) {
  CountingSink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  const Estimator estimator(Settings{kDefaultAlpha, kDefaultLevel, false});
  const std::string title(kTitleLength, ' ');
  const double t = static_cast<double>(dataSet.f.size());
  for (auto _ : state) {
    const Estimate estimate = estimator(dataSet.S, dataSet.f);
    report.write({1, title, dataSet.S, t, dataSet.f, estimate});
  }
  output.flush();
  benchmark::DoNotOptimize(sink.count());
  state.SetItemsProcessed(state.iterations());
}

// The estimate alone, with its interval, as the library gives it.
void estimateAlone(benchmark::State& state, const DataSet& dataSet) {
  const Estimator estimator;
  for (auto _ : state) {
    benchmark::DoNotOptimize(estimator(dataSet.S, dataSet.f));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EstimateAloneFiveClasses(benchmark::State& state) { estimateAlone(state, fiveClasses()); }
BENCHMARK(BM_EstimateAloneFiveClasses);

void BM_EstimateAloneFiftyClasses(benchmark::State& state) { estimateAlone(state, fiftyClasses()); }
BENCHMARK(BM_EstimateAloneFiftyClasses);

void BM_EstimateFiveClasses(benchmark::State& state) { estimateDataSet(state, fiveClasses()); }
BENCHMARK(BM_EstimateFiveClasses);

void BM_EstimateFiftyClasses(benchmark::State& state) { estimateDataSet(state, fiftyClasses()); }
BENCHMARK(BM_EstimateFiftyClasses);

// The estimate with the coefficients of K samples, taken once by the
// Estimator: the finite form costs what the limit form does.
void BM_EstimateAloneFiveClassesTwelveSamples(benchmark::State& state) {
  const DataSet dataSet = fiveClasses();
  Settings settings;
  settings.samples = 12;
  const Estimator estimator(settings);
  for (auto _ : state) {
    benchmark::DoNotOptimize(estimator(dataSet.S, dataSet.f));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstimateAloneFiveClassesTwelveSamples);

// estimate() with a number of samples: the tables found in the cache.
void BM_EstimateFunctionFiveClassesTwelveSamples(benchmark::State& state) {
  const DataSet dataSet = fiveClasses();
  Settings settings;
  settings.samples = 12;
  for (auto _ : state) {
    benchmark::DoNotOptimize(estimate(dataSet.S, dataSet.f, settings));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EstimateFunctionFiveClassesTwelveSamples);

// The coefficients of K samples, every order, worked out exactly and rounded:
// what a table costs to build (the cache builds each K once).
void BM_FiniteSampleCoefficients(benchmark::State& state) {
  const auto samples = static_cast<std::uint64_t>(state.range(0));
  CoefficientMatrix a;
  for (auto _ : state) {
    fillFiniteSampleCoefficients(samples, a);
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiniteSampleCoefficients)
    ->Arg(6)
    ->Arg(12)
    ->Arg(30)
    ->Arg(51)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(100000)
    ->Arg(1000000000)
    ->Unit(benchmark::kMicrosecond);

// The jackknife table alone, without tests or report.
void computeTable(benchmark::State& state, const DataSet& dataSet) {
  Observations data;
  data.S = dataSet.S;
  data.n = static_cast<int>(dataSet.f.size());
  std::copy(dataSet.f.begin(), dataSet.f.end(), data.f.begin() + 1);
  for (auto _ : state) {
    Failures failures;
    benchmark::DoNotOptimize(computeEstimates(data, kLimitTables, failures));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_JackknifeTableFiveClasses(benchmark::State& state) { computeTable(state, fiveClasses()); }
BENCHMARK(BM_JackknifeTableFiveClasses);

void BM_JackknifeTableFiftyClasses(benchmark::State& state) { computeTable(state, fiftyClasses()); }
BENCHMARK(BM_JackknifeTableFiftyClasses);

}  // namespace
}  // namespace jkspecies::bench
