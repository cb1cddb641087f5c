// The console layer per data set: reading its numbers, writing a report row.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench_streams.h"
#include "console_io/free_form_reader.h"
#include "console_io/line_reader.h"
#include "console_io/number_text.h"
#include "console_io/record_writer.h"
#include "console_io/value_tokenizer.h"
#include "output/report_writer.h"

namespace jkspecies::bench {
namespace {

// One data set's answers after its title: "S t", then the five frequencies.
void readDataSetNumbers(benchmark::State& state, std::string_view answers) {
  RepeatingSource source(answers);
  LineReader lines(source);
  FreeFormReader numbers(lines);
  double S = 0.0;
  double t = 0.0;
  std::array<double, 5> f{};
  const std::array<double*, 2> counts = {&S, &t};
  const std::array<double*, 5> frequencies = {&f[0], &f[1], &f[2], &f[3], &f[4]};
  for (auto _ : state) {
    numbers.readNumbers(counts);
    numbers.readNumbers(frequencies);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadNumbersPlainIntegers(benchmark::State& state) {
  readDataSetNumbers(state, "31 5\n20 5 3 2 1\n");
}
BENCHMARK(BM_ReadNumbersPlainIntegers);

void BM_ReadNumbersMixedSpellings(benchmark::State& state) {
  readDataSetNumbers(state, "31. 5\n20.0, 5 3.25,2*1.\n");
}
BENCHMARK(BM_ReadNumbersMixedSpellings);

// One line of a data set's frequencies, as the whole-program workload spells
// them: integers, decimals, commas and a repeat count.
constexpr std::string_view kFrequencyLine = "151.0 127 107. 89 75 62.25, 53 45, 37 30.25,26 2*19";

// The input lines alone, handed out in place.
void BM_ReadLine(benchmark::State& state) {
  RepeatingSource source("SITE 1\n492 2\n" + std::string(kFrequencyLine) + "\n");
  LineReader lines(source);
  for (auto _ : state) benchmark::DoNotOptimize(lines.readLine());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadLine);

// The tokenizer's records of that line, read as the free-form reader reads
// them, without the conversion.
void BM_TokenizeFrequencyLine(benchmark::State& state) {
  std::array<ValueToken, 16> records;
  for (auto _ : state) {
    ValueTokenizer values(kFrequencyLine);
    do values.read(records);
    while (!values.atEnd());
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TokenizeFrequencyLine);

// One number text through the scan and the conversion stage.
void BM_ReadNumberText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readNumberText("274.25"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadNumberText);

// One row of the jackknife table, as the report of the sample data set has it.
void BM_WriteReportRow(benchmark::State& state) {
  CountingSink sink;
  RecordWriter output(sink);
  ReportWriter report(output);
  for (auto _ : state) {
    report.writeRow({3, 79.0, 16.613247725836152, 1.2487532123620571, 0.21174546043634052});
  }
  output.flush();
  benchmark::DoNotOptimize(sink.count());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteReportRow);

}  // namespace
}  // namespace jkspecies::bench
