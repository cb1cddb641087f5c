// The parallel writer with a writer of its own: results in input order
// whatever batch or thread formats them, everything out at flush(), one
// failure thrown once after the rows before it, and threads that end with
// work still pending.
#include "output/parallel_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console_io/record_writer.h"
#include "output/result_fixture.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

using testing_support::failed;
using testing_support::interpolated;

constexpr std::int64_t kBatch = static_cast<std::int64_t>(ParallelWriter::kBatchSize);

enum class Failure { kNone, kOutOfMemory, kLogic };

// What the fake format does: the data set it fails at, and how.
struct Plan {
  Failure failure = Failure::kNone;
  std::int64_t failAt = 0;
};

// One line of what a writer sees of a result: it shows whether the copy kept
// every value.
std::string lineOf(const DataSetResult& result) {
  std::string line = std::to_string(result.number) + " [" + std::string(result.title) + "] [" +
                     std::string(result.trimmedTitle.value_or("-")) + "]";
  for (const double f : result.frequencies) line += " " + std::to_string(f);
  line += " " + std::to_string(result.S) + " " + std::to_string(result.t);
  line += " " + std::string(result.estimate.status) + " " + std::string(result.estimate.message);
  line += " " + std::to_string(result.estimate.orders().size()) + " " +
          std::to_string(result.estimate.estimate) + " " + std::to_string(result.alpha);
  line += " " + (result.samples ? std::to_string(*result.samples) : std::string("none"));
  line += result.coefficients == CoefficientForm::kFinite ? " finite\n" : " limit\n";
  return line;
}

// A header as it is made; a line per result. The first data set takes long,
// so that the batches after it are done before it.
class FakeWriter : public ResultWriter {
 public:
  FakeWriter(RecordWriter& output, const Plan& plan) : output_(output), plan_(plan) {
    output_.writeBytes("header\n");
  }

  void write(const DataSetResult& result) override {
    if (result.number == 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (result.number == plan_.failAt) {
      if (plan_.failure == Failure::kOutOfMemory) throw std::bad_alloc();
      if (plan_.failure == Failure::kLogic) throw std::logic_error("failed");
    }
    output_.writeBytes(lineOf(result));
  }

 private:
  RecordWriter& output_;
  const Plan& plan_;
};

// Data set `number`, made and gone again within the call: every few a
// failure, a long title, no trimmed title, samples.
template <typename Write>
void withResult(std::int64_t number, const Write& write) {
  const std::string title = "DATA " + std::to_string(number) + (number % 3 == 0 ? "   " : "");
  const std::string fullTitle = title + std::string(number % 11 == 0 ? 300 : 0, 'x');
  std::vector<double> frequencies;
  for (std::int64_t i = 0; i <= number % 5; ++i) frequencies.push_back(double(number + i));
  const Estimate estimate =
      number % 7 == 0 ? failed("value " + std::to_string(number) + " failed") : interpolated();
  DataSetResult result{number,
                       fullTitle,
                       double(number),
                       double(frequencies.size()),
                       frequencies,
                       estimate,
                       0.05,
                       number % 2 == 0 ? std::optional<std::uint64_t>(number) : std::nullopt,
                       number % 4 == 0 ? CoefficientForm::kFinite : CoefficientForm::kLimit};
  if (number % 5 != 0)
    result.trimmedTitle =
        std::string_view(result.title).substr(0, title.size() - (number % 3 == 0 ? 3 : 0));
  write(result);
}

std::string expectedLines(std::int64_t first, std::int64_t last) {
  std::string lines;
  for (std::int64_t n = first; n <= last; ++n) {
    withResult(n, [&lines](const DataSetResult& result) { lines += lineOf(result); });
  }
  return lines;
}

MakeResultWriter fakeFormat(const Plan& plan) {
  return [&plan](RecordWriter& output) { return std::make_unique<FakeWriter>(output, plan); };
}

void writeAll(ParallelWriter& writer, std::int64_t first, std::int64_t last) {
  for (std::int64_t n = first; n <= last; ++n) {
    withResult(n, [&writer](const DataSetResult& result) { writer.write(result); });
  }
}

TEST(ParallelWriterTest, KeepsInputOrderAcrossBatchesAndWorkers) {
  const Plan plan;
  const std::int64_t count = 5 * kBatch + 17;
  const std::string expected = "header\n" + expectedLines(1, count);
  for (const std::size_t workers : {1u, 2u, 3u, 4u, 8u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    MemorySink sink;
    RecordWriter output(sink);
    ParallelWriter writer(output, fakeFormat(plan), workers);
    writeAll(writer, 1, count);
    writer.flush();
    output.flush();
    EXPECT_EQ(sink.bytes(), expected);
  }
}

TEST(ParallelWriterTest, FlushWritesEverythingWrittenSoFar) {
  const Plan plan;
  MemorySink sink;
  RecordWriter output(sink);
  ParallelWriter writer(output, fakeFormat(plan), 3);
  output.flush();
  EXPECT_EQ(sink.bytes(), "header\n");
  writeAll(writer, 1, 3);
  writer.flush();
  output.flush();
  EXPECT_EQ(sink.bytes(), "header\n" + expectedLines(1, 3));
  writeAll(writer, 4, 2 * kBatch + 5);
  writer.flush();
  output.flush();
  EXPECT_EQ(sink.bytes(), "header\n" + expectedLines(1, 2 * kBatch + 5));
  writer.flush();
  output.flush();
  EXPECT_EQ(sink.bytes(), "header\n" + expectedLines(1, 2 * kBatch + 5));
}

struct FailureCase {
  const char* name;
  Failure failure;
  std::int64_t failAt;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ParallelWriterFailureTest : public testing::TestWithParam<FailureCase> {};

// The rows before the failure are out, then it is thrown, once; after it
// nothing is written and nothing thrown.
TEST_P(ParallelWriterFailureTest, IsThrownOnceAfterTheRowsBeforeIt) {
  const Plan plan{GetParam().failure, GetParam().failAt};
  const std::int64_t count = 3 * kBatch + 20;
  MemorySink sink;
  RecordWriter output(sink);
  int outOfMemory = 0;
  int logic = 0;
  {
    ParallelWriter writer(output, fakeFormat(plan), 3);
    const auto attempt = [&](const auto& call) {
      try {
        call();
      } catch (const std::bad_alloc&) {
        ++outOfMemory;
      } catch (const std::logic_error&) {
        ++logic;
      }
    };
    for (std::int64_t n = 1; n <= count; ++n) {
      withResult(n, [&](const DataSetResult& result) { attempt([&] { writer.write(result); }); });
    }
    attempt([&] { writer.flush(); });
    attempt([&] { writer.flush(); });
  }
  output.flush();
  EXPECT_EQ(outOfMemory, plan.failure == Failure::kOutOfMemory ? 1 : 0);
  EXPECT_EQ(logic, plan.failure == Failure::kLogic ? 1 : 0);
  EXPECT_EQ(sink.bytes(), "header\n" + expectedLines(1, plan.failAt - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ParallelWriterFailureTest,
    testing::Values(FailureCase{"OutOfMemoryInTheFirstBatch", Failure::kOutOfMemory, 7},
                    FailureCase{"OutOfMemoryOnAWorker", Failure::kOutOfMemory, kBatch + 10},
                    FailureCase{"LogicErrorOnAWorker", Failure::kLogic, 2 * kBatch + 1},
                    FailureCase{"LogicErrorAtTheEndOfABatch", Failure::kLogic, 2 * kBatch},
                    // The last batch, not full, is written by the caller's thread.
                    FailureCase{"OutOfMemoryInTheLastBatch", Failure::kOutOfMemory,
                                3 * kBatch + 15}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(ParallelWriterTest, AnOutputFailureIsThrownOnceAndNothingFollowsIt) {
  const Plan plan;
  const std::string expected = "header\n" + expectedLines(1, 4 * kBatch);
  MemorySink sink(expected.size() / 2);
  RecordWriter output(sink);
  int failures = 0;
  {
    ParallelWriter writer(output, fakeFormat(plan), 2);
    for (std::int64_t n = 1; n <= 4 * kBatch; ++n) {
      withResult(n, [&](const DataSetResult& result) {
        try {
          writer.write(result);
        } catch (const OutputError&) {
          ++failures;
        }
      });
    }
    try {
      writer.flush();
    } catch (const OutputError&) {
      ++failures;
    }
  }
  EXPECT_EQ(failures, 1);
  const std::string& written = sink.bytes();
  ASSERT_FALSE(written.empty());
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.back(), '\n');
}

// Only what was written out stays: whole lines in order, from the first.
TEST(ParallelWriterTest, EndsItsThreadsWithWorkPending) {
  const Plan plan;
  MemorySink sink;
  RecordWriter output(sink);
  {
    ParallelWriter writer(output, fakeFormat(plan), 4);
    writeAll(writer, 1, 4 * kBatch + 3);
  }
  output.flush();
  const std::string expected = "header\n" + expectedLines(1, 4 * kBatch + 3);
  const std::string& written = sink.bytes();
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.back(), '\n');
}

}  // namespace
}  // namespace jkspecies
