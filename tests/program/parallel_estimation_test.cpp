// The parallel estimation with work of its own: results and messages in
// input order whatever batch or thread estimates them, the caller's messages
// in their places among them, everything out at flush(), one failure thrown
// once after the rows before it, and threads that end with work still
// pending.
#include "program/parallel_estimation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "console_io/message_buffer.h"
#include "console_io/messages_first.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

constexpr std::int64_t kBatch = static_cast<std::int64_t>(ParallelEstimation::kBatchSize);

enum class Failure { kNone, kOutOfMemory, kLogic };

// What the fake work does: the data set it fails at, and how.
struct Plan {
  Failure failure = Failure::kNone;
  std::int64_t failAt = 0;
};

// Data set `number`: its title, S and classes tell it apart from the others.
DataSet dataSetOf(std::int64_t number) {
  DataSet dataSet;
  const std::string title = "DATA " + std::to_string(number) + (number % 3 == 0 ? "   " : "");
  setTitle(dataSet, title);
  noteTitleLength(dataSet, title);
  dataSet.S = double(number);
  dataSet.t = double(number % 5 + 1);
  for (std::size_t i = 1; i <= std::size_t(number % 5) + 1; ++i) {
    dataSet.f[i] = double(number) + double(i);
  }
  return dataSet;
}

std::optional<std::int64_t> lastLineOf(std::int64_t number) {
  return number % 4 == 0 ? std::nullopt : std::optional<std::int64_t>(10 * number);
}

// One line of what the work sees of a data set: it shows whether the copy
// kept every value.
std::string lineOf(const DataSetRead& read) {
  std::string line = std::to_string(read.number);
  line += " [";
  line += read.dataSet.trimmedTitle();
  line += "] ";
  line += std::to_string(read.dataSet.S);
  for (const double f : read.dataSet.frequencies()) {
    line += ' ';
    line += std::to_string(f);
  }
  line += " line ";
  line += read.lastLine ? std::to_string(*read.lastLine) : std::string("none");
  line += " ";
  line += read.inFile;
  line += "\n";
  return line;
}

// The messages a data set's own work gives, and those the caller writes
// before it is taken.
bool warnsOf(std::int64_t number) { return number % 3 == 0; }
std::string warningOf(std::int64_t number) { return "warning " + std::to_string(number) + "\n"; }
bool callerWarnsOf(std::int64_t number) { return number % 5 == 0; }
std::string callerWarningOf(std::int64_t number) { return "read " + std::to_string(number) + "\n"; }
bool failsAt(std::int64_t number) { return number % 7 == 0; }
// What the caller writes to the output before a data set, as the dialogue's
// prompts.
bool promptsOf(std::int64_t number) { return number % 6 == 1; }
std::string promptOf(std::int64_t number) { return "prompt " + std::to_string(number) + "\n"; }
std::string_view inFileOf(std::int64_t number) { return number % 2 == 0 ? "in EVEN" : ""; }

// A header as it is made; a line per data set. The first data set takes
// long, so that the batches after it are done before it.
class FakeWork : public DataSetWork {
 public:
  FakeWork(RecordWriter& output, ByteSink& messages, const Plan& plan)
      : output_(output), messages_(messages), plan_(plan) {
    output_.writeBytes("header\n");
  }

  bool process(const DataSetRead& read) override {
    if (read.number == 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    if (read.number == plan_.failAt) {
      if (plan_.failure == Failure::kOutOfMemory) throw std::bad_alloc();
      if (plan_.failure == Failure::kLogic) throw std::logic_error("failed");
    }
    if (warnsOf(read.number)) held_ += warningOf(read.number);
    output_.writeBytes(lineOf(read));
    return failsAt(read.number);
  }
  void addMessages(std::string_view text) override { held_ += text; }
  void flushMessages() override {
    messages_.write(held_);
    held_.clear();
  }

 private:
  RecordWriter& output_;
  ByteSink& messages_;
  const Plan& plan_;
  std::string held_;
};

MakeDataSetWork fakeWork(const Plan& plan) {
  return [&plan](RecordWriter& output, ByteSink& messages) {
    return std::make_unique<FakeWork>(output, messages, plan);
  };
}

// The output of data sets 1 to `last`, with the caller's prompts.
std::string expectedOutput(std::int64_t last) {
  std::string lines = "header\n";
  for (std::int64_t n = 1; n <= last; ++n) {
    if (promptsOf(n)) lines += promptOf(n);
    const DataSet dataSet = dataSetOf(n);
    lines += lineOf({n, dataSet, lastLineOf(n), inFileOf(n)});
  }
  return lines;
}

std::string expectedMessages(std::int64_t first, std::int64_t last) {
  std::string messages;
  for (std::int64_t n = first; n <= last; ++n) {
    if (callerWarnsOf(n)) messages += callerWarningOf(n);
    if (warnsOf(n)) messages += warningOf(n);
  }
  return messages;
}

// The output and the error stream as the program has them: the output
// writes the messages held first.
struct Streams {
  explicit Streams(MemorySink& out, MemorySink& err) : messages(&err), first(out, messages) {}
  MessageBuffer messages;
  MessagesFirst first;
  RecordWriter output{first};
};

// Takes data sets `first` to `last`, the caller's prompts and messages
// before them, each data set gone again once taken.
void takeAll(ParallelEstimation& pool, Streams& streams, std::int64_t first, std::int64_t last) {
  for (std::int64_t n = first; n <= last; ++n) {
    if (promptsOf(n)) streams.output.writeBytes(promptOf(n));
    if (callerWarnsOf(n)) streams.messages.append(callerWarningOf(n));
    const DataSet dataSet = dataSetOf(n);
    pool.take({n, dataSet, lastLineOf(n), inFileOf(n)});
  }
}

TEST(ParallelEstimationTest, KeepsInputOrderAcrossBatchesAndWorkers) {
  const Plan plan;
  const std::int64_t count = 5 * kBatch + 17;
  for (const std::size_t workers : {1u, 2u, 3u, 4u, 8u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    MemorySink out;
    MemorySink err;
    Streams streams(out, err);
    ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), workers);
    takeAll(pool, streams, 1, count);
    pool.flush();
    streams.output.flush();
    EXPECT_EQ(out.bytes(), expectedOutput(count));
    EXPECT_EQ(err.bytes(), expectedMessages(1, count));
    EXPECT_TRUE(pool.anyFailed());
  }
}

// With both streams on one pipe (2>&1), every message of a data set comes
// before any result of a later one.
TEST(ParallelEstimationTest, WritesTheMessagesOfADataSetBeforeLaterResults) {
  const Plan plan;
  const std::int64_t count = 4 * kBatch + 3;
  MemorySink both;
  Streams streams(both, both);
  {
    ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), 3);
    takeAll(pool, streams, 1, count);
    pool.flush();
    streams.output.flush();
  }
  const std::string& bytes = both.bytes();
  for (std::int64_t n = 1; n < count; ++n) {
    std::string laterLine = "\n";
    laterLine += std::to_string(n + 1);
    laterLine += " [DATA";
    const std::size_t laterResult = bytes.find(laterLine);
    ASSERT_NE(laterResult, std::string::npos) << n;
    if (warnsOf(n)) {
      EXPECT_LT(bytes.find(warningOf(n)), laterResult) << n;
    }
    if (callerWarnsOf(n)) {
      EXPECT_LT(bytes.find(callerWarningOf(n)), laterResult) << n;
    }
  }
}

TEST(ParallelEstimationTest, FlushWritesEverythingTakenSoFar) {
  const Plan plan;
  MemorySink out;
  MemorySink err;
  Streams streams(out, err);
  ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), 3);
  streams.output.flush();
  EXPECT_EQ(out.bytes(), "header\n");
  takeAll(pool, streams, 1, 3);
  pool.flush();
  streams.output.flush();
  EXPECT_EQ(out.bytes(), expectedOutput(3));
  EXPECT_EQ(err.bytes(), expectedMessages(1, 3));
  EXPECT_FALSE(pool.anyFailed());
  takeAll(pool, streams, 4, 2 * kBatch + 5);
  // What the caller writes after the last data set comes after its results.
  streams.messages.append("after\n");
  streams.output.writeBytes("last prompt\n");
  pool.flush();
  EXPECT_EQ(out.bytes(), expectedOutput(2 * kBatch + 5) + "last prompt\n");
  EXPECT_EQ(err.bytes(), expectedMessages(1, 2 * kBatch + 5) + "after\n");
  EXPECT_TRUE(pool.anyFailed());
  // Nothing is pending: the caller's messages go straight on, its output at
  // the next flush.
  streams.messages.append("then\n");
  streams.messages.flush();
  EXPECT_EQ(err.bytes(), expectedMessages(1, 2 * kBatch + 5) + "after\nthen\n");
  streams.output.writeBytes("then\n");
  pool.flush();
  EXPECT_EQ(out.bytes(), expectedOutput(2 * kBatch + 5) + "last prompt\nthen\n");
}

struct FailureCase {
  const char* name;
  Failure failure;
  std::int64_t failAt;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ParallelEstimationFailureTest : public testing::TestWithParam<FailureCase> {};

// The rows before the failure are out, then it is thrown, once; after it
// nothing is written and nothing thrown.
TEST_P(ParallelEstimationFailureTest, IsThrownOnceAfterTheRowsBeforeIt) {
  const Plan plan{GetParam().failure, GetParam().failAt};
  const std::int64_t count = 3 * kBatch + 20;
  MemorySink out;
  MemorySink err;
  Streams streams(out, err);
  int outOfMemory = 0;
  int logic = 0;
  {
    ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), 3);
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
      attempt([&] { takeAll(pool, streams, n, n); });
    }
    attempt([&] { pool.flush(); });
    attempt([&] { pool.flush(); });
  }
  streams.output.flush();
  EXPECT_EQ(outOfMemory, plan.failure == Failure::kOutOfMemory ? 1 : 0);
  EXPECT_EQ(logic, plan.failure == Failure::kLogic ? 1 : 0);
  // The caller's prompts of the failing data set are out, nothing after it.
  EXPECT_EQ(out.bytes(), expectedOutput(plan.failAt - 1) +
                             (promptsOf(plan.failAt) ? promptOf(plan.failAt) : ""));
  // The messages of every data set before the failure are out first.
  EXPECT_EQ(err.bytes().substr(0, expectedMessages(1, plan.failAt - 1).size()),
            expectedMessages(1, plan.failAt - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ParallelEstimationFailureTest,
    testing::Values(FailureCase{"OutOfMemoryInTheFirstBatch", Failure::kOutOfMemory, 7},
                    FailureCase{"OutOfMemoryOnAWorker", Failure::kOutOfMemory, kBatch + 10},
                    FailureCase{"LogicErrorOnAWorker", Failure::kLogic, 2 * kBatch + 1},
                    FailureCase{"LogicErrorAtTheEndOfABatch", Failure::kLogic, 2 * kBatch},
                    // The last batch, not full, is estimated by the caller's thread.
                    FailureCase{"OutOfMemoryInTheLastBatch", Failure::kOutOfMemory,
                                3 * kBatch + 15}),
    [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(ParallelEstimationTest, AnOutputFailureIsThrownOnceAndNothingFollowsIt) {
  const Plan plan;
  const std::string expected = expectedOutput(4 * kBatch);
  MemorySink out(expected.size() / 2);
  MemorySink err;
  Streams streams(out, err);
  int failures = 0;
  {
    ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), 2);
    for (std::int64_t n = 1; n <= 4 * kBatch; ++n) {
      try {
        takeAll(pool, streams, n, n);
      } catch (const OutputError&) {
        ++failures;
      }
    }
    try {
      pool.flush();
    } catch (const OutputError&) {
      ++failures;
    }
  }
  EXPECT_EQ(failures, 1);
  const std::string& written = out.bytes();
  ASSERT_FALSE(written.empty());
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.back(), '\n');
}

// Only what was written out stays: whole lines in order, from the first.
TEST(ParallelEstimationTest, EndsItsThreadsWithWorkPending) {
  const Plan plan;
  MemorySink out;
  MemorySink err;
  Streams streams(out, err);
  {
    ParallelEstimation pool(streams.output, streams.messages, fakeWork(plan), 4);
    takeAll(pool, streams, 1, 4 * kBatch + 3);
  }
  streams.output.flush();
  const std::string expected = expectedOutput(4 * kBatch + 3);
  const std::string& written = out.bytes();
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  EXPECT_EQ(written.back(), '\n');
}

}  // namespace
}  // namespace jkspecies
