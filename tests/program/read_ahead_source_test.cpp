#include "program/read_ahead_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console_io/fatal_diagnostic.h"
#include "console_io/message_buffer.h"
#include "console_io/record_writer.h"
#include "input/data_set.h"
#include "input/warnings.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// A source in memory of `count` data sets, whose `failAt`-th call of next()
// (0 for none) throws through `fail` after its prompt and title. Each call
// writes a prompt; data set i has t = 1 + i % 7 and sets f_1 .. f_n but
// every third one, which leaves f_2 and on as the one before had them; every
// fourth warns of more values than asked for. The input line of data set i is
// 10 i.
class MemoryDataSets : public DataSetSource {
 public:
  MemoryDataSets(RecordWriter* prompts, Warnings& warnings, int count, int failAt,
                 std::function<void()> fail, std::atomic<int>* calls)
      : prompts_(prompts),
        warnings_(warnings),
        count_(count),
        failAt_(failAt),
        fail_(std::move(fail)),
        calls_(calls) {}

  bool next(DataSet& dataSet) override {
    const int i = ++*calls_;
    titleRead_ = false;
    if (prompts_ != nullptr) prompts_->writeText("TITLE " + std::to_string(i) + ":");
    if (i > count_) return false;
    setTitle(dataSet, "DATA SET " + std::to_string(i));
    titleRead_ = true;
    line_ = 10 * i;
    if (i == failAt_) fail_();
    dataSet.S = 100.0 + i;
    dataSet.t = 1 + i % 7;
    const int n = classCount(dataSet.t);
    for (int j = 1; j <= (i % 3 == 0 ? 1 : n); ++j) {
      dataSet.f[static_cast<std::size_t>(j)] = i + j / 8.0;
    }
    if (i % 4 == 0) warnings_.moreValuesThanAskedFor(line_);
    return true;
  }

  bool titleRead() const override { return titleRead_; }
  std::optional<std::int64_t> lastLine() const override { return line_; }

 private:
  RecordWriter* prompts_;
  Warnings& warnings_;
  int count_;
  int failAt_;
  std::function<void()> fail_;
  std::atomic<int>* calls_;
  bool titleRead_ = false;
  std::int64_t line_ = 0;
};

// What the taker sees after each call of next(): its outcome, the data set,
// and everything written so far.
struct Step {
  std::string outcome;  // "data set", "end" or what was thrown
  std::string dataSet;
  bool titleRead;
  std::optional<std::int64_t> lastLine;
  std::string prompts;
  std::string errors;

  bool operator==(const Step&) const = default;
};

std::string shown(const DataSet& dataSet) {
  std::string text(dataSet.title.data(), dataSet.title.size());
  text += " S=" + std::to_string(dataSet.S) + " t=" + std::to_string(dataSet.t) + " f=";
  if (!exceedsClassLimit(dataSet.t)) {
    for (const double f : dataSet.frequencies()) text += std::to_string(f) + ",";
  }
  return text;
}

// Takes every data set of `source`, the loop's way: warnings of data set
// `number` on, until the end or a failure.
std::vector<Step> takeAll(DataSetSource& source, Warnings& warnings, RecordWriter& prompts,
                          const MemorySink& promptBytes, const MemorySink& errorBytes) {
  std::vector<Step> steps;
  DataSet dataSet;
  for (std::int64_t number = 1;; ++number) {
    warnings.setDataSet(number, dataSet);
    std::string outcome;
    bool more = false;
    try {
      more = source.next(dataSet);
      outcome = more ? "data set" : "end";
    } catch (const FatalDiagnostic& diagnostic) {
      outcome = diagnostic.line();
    } catch (const InputError& failure) {
      outcome = std::string("input error: ") + failure.what();
    } catch (const std::bad_alloc&) {
      outcome = "out of memory";
    }
    prompts.flush();
    warnings.flush();
    steps.push_back({outcome, shown(dataSet), source.titleRead(), source.lastLine(),
                     promptBytes.bytes(), errorBytes.bytes()});
    if (!more) return steps;
  }
}

struct Taken {
  std::vector<Step> steps;
  int calls;  // of the source's next()
};

// The data sets read in turn, as without read-ahead.
Taken inTurn(int count, int failAt, const std::function<void()>& fail) {
  MemorySink promptBytes;
  MemorySink errorBytes;
  RecordWriter prompts(promptBytes);
  Warnings warnings(&errorBytes, &errorBytes);
  std::atomic<int> calls = 0;
  MemoryDataSets source(&prompts, warnings, count, failAt, fail, &calls);
  return {takeAll(source, warnings, prompts, promptBytes, errorBytes), calls};
}

Taken readAhead(int count, int failAt, const std::function<void()>& fail) {
  MemorySink promptBytes;
  MemorySink errorBytes;
  RecordWriter prompts(promptBytes);
  Warnings warnings(&errorBytes, &errorBytes);
  std::atomic<int> calls = 0;
  ReadAheadSource source(
      [&](RecordWriter* sourcePrompts, Warnings& sourceWarnings) {
        return std::make_unique<MemoryDataSets>(sourcePrompts, sourceWarnings, count, failAt, fail,
                                                &calls);
      },
      DataSet(), 1, {&prompts, warnings.messages(), true});
  return {takeAll(source, warnings, prompts, promptBytes, errorBytes), calls};
}

struct FailureCase {
  std::string name;
  int count;
  int failAt;
  std::function<void()> fail;
  std::string outcome;  // of the last step
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ReadAheadSourceTest : public testing::TestWithParam<FailureCase> {};

// Step by step the same as in turn: the data sets, what was written before
// each, the failure where it happened, and no reading after it.
TEST_P(ReadAheadSourceTest, GivesWhatReadingInTurnGives) {
  const FailureCase& c = GetParam();
  const Taken expected = inTurn(c.count, c.failAt, c.fail);
  const Taken run = readAhead(c.count, c.failAt, c.fail);
  ASSERT_EQ(run.steps.size(), expected.steps.size());
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    ASSERT_EQ(run.steps[i], expected.steps[i]) << "after data set " << i + 1;
  }
  EXPECT_EQ(run.steps.back().outcome, c.outcome);
  EXPECT_EQ(run.calls, expected.calls);
}

const auto kDiagnostic = [] { throw FatalDiagnostic("IO-07", "a bad value"); };

INSTANTIATE_TEST_SUITE_P(
    Failures, ReadAheadSourceTest,
    testing::Values(
        FailureCase{"EndOfInput", 1000, 0, nullptr, "end"},
        FailureCase{"EmptyInput", 0, 0, nullptr, "end"},
        FailureCase{"FailureInTheFirstDataSet", 1000, 1, kDiagnostic, "*ERR* IO-07 a bad value"},
        FailureCase{"FailureEndingABatch", 1000, 64, kDiagnostic, "*ERR* IO-07 a bad value"},
        FailureCase{"FailureBeginningABatch", 1000, 65, kDiagnostic, "*ERR* IO-07 a bad value"},
        FailureCase{"FailureAfterTheRingWentRound", 1000, 777, kDiagnostic,
                    "*ERR* IO-07 a bad value"},
        FailureCase{"ReadError", 1000, 300, [] { throw InputError("Input/output error"); },
                    "input error: Input/output error"},
        FailureCase{"OutOfMemory", 1000, 200, [] { throw std::bad_alloc(); }, "out of memory"}),
    [](const auto& test) { return test.param.name; });

TEST(ReadAheadSourceTest, NamesTheDataSetsItWarnsOfFromTheNumberGiven) {
  MemorySink errorBytes;
  MessageBuffer messages(&errorBytes);
  std::atomic<int> calls = 0;
  ReadAheadSource source(
      [&](RecordWriter* prompts, Warnings& warnings) {
        return std::make_unique<MemoryDataSets>(prompts, warnings, 4, 0, nullptr, &calls);
      },
      DataSet(), 41, {nullptr, messages, true});
  DataSet dataSet;
  while (source.next(dataSet)) {
  }
  messages.flush();
  EXPECT_EQ(errorBytes.bytes(),
            "jkspecies: warning: data set 44 \"DATA SET 4\", input line 40: the line holds more "
            "values than were asked for; the rest is ignored\n");
  EXPECT_FALSE(source.next(dataSet)) << "after the end, the end again";
}

TEST(ReadAheadSourceTest, StartsFromTheDataSetGiven) {
  MemorySink errorBytes;
  MessageBuffer messages(&errorBytes);
  std::atomic<int> calls = 0;
  DataSet before;
  before.f[4] = 7.5;
  before.samples = 9;
  ReadAheadSource source(
      [&](RecordWriter* prompts, Warnings& warnings) {
        return std::make_unique<MemoryDataSets>(prompts, warnings, 3, 0, nullptr, &calls);
      },
      before, 1, {nullptr, messages, false});
  DataSet dataSet;
  ASSERT_TRUE(source.next(dataSet));
  ASSERT_TRUE(source.next(dataSet));
  // Data set 3 (t = 4) sets f_1 alone: f_2 and f_3 are those of data set
  // 2, f_4 that of the data set given.
  ASSERT_TRUE(source.next(dataSet));
  EXPECT_EQ(dataSet.f[2], 2.25);
  EXPECT_EQ(dataSet.f[4], 7.5);
  EXPECT_EQ(dataSet.samples, std::optional<std::uint64_t>(9));
  messages.flush();
  EXPECT_EQ(errorBytes.bytes(), "") << "warnings off";
}

// A taker that stops early (its output failed, or a report's failure ended
// the run) stops the reading: the reader has read no more than the ring
// holds, and the source goes without waiting for the rest.
TEST(ReadAheadSourceTest, StopsReadingWhenTheTakerStops) {
  MemorySink errorBytes;
  MessageBuffer messages(&errorBytes);
  std::atomic<int> calls = 0;
  {
    ReadAheadSource source(
        [&](RecordWriter* prompts, Warnings& warnings) {
          return std::make_unique<MemoryDataSets>(prompts, warnings, 10'000'000, 0, nullptr,
                                                  &calls);
        },
        DataSet(), 1, {nullptr, messages, true});
    DataSet dataSet;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(source.next(dataSet));
  }
  EXPECT_GE(calls, 100);
  EXPECT_LT(calls, 2'000);
}

}  // namespace
}  // namespace jkspecies
