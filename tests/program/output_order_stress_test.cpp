// The run's threads under stress: random inputs, read in random pieces by a
// source that says at random that it may wait, written by sinks that take
// their time and may fail at any byte, with every number of workers, batch
// size and writer thread. Whatever the threads do, each stream holds the
// bytes of estimating each data set in turn, on one thread with no writer of
// its own (or, where a write fails, a prefix of them and one diagnostic);
// with both streams in one log, as on one pipe, no chunk of one cuts a line
// of the other, and every message of a data set comes before any row of a
// later one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_io/byte_stream.h"
#include "program/concurrency.h"
#include "program/data_set_loop.h"
#include "program/run_options.h"

namespace jkspecies {
namespace {

// One data set of the dialogue, drawn from shapes that warn, fail, carry
// values over and leave values out.
std::string randomDataSet(std::mt19937& random, int number) {
  std::ostringstream text;
  const int shape = static_cast<int>(random() % 10);
  text << "SITE " << number << (shape == 9 ? "   \t" : "") << "\n";
  switch (shape) {
    case 0:  // fails: f_1 = S, the steps have nothing to test
      text << "7 3\n7 0 0\n";
      break;
    case 1:  // S smaller than the sum, and a negative frequency
      text << "10 4\n9 -2 3 1\n";
      break;
    case 2:  // no singletons
      text << "20 3\n0 8 4\n";
      break;
    case 3:  // more values than asked for, fractional ones
      text << "31 5 9\n20 5.5 3 2 1 7 7\n";
      break;
    case 4:  // a slash: t stays 5, S and the frequencies carry over
      text << "/\n/\n";
      break;
    case 5:  // a negative interpolated variance
      text << "51 2\n1 50\n";
      break;
    default: {
      const int t = 1 + static_cast<int>(random() % 12);
      int S = 0;
      std::ostringstream f;
      for (int i = 0; i < t; ++i) {
        const int fi = static_cast<int>(random() % 40);
        S += fi;
        f << fi << (i + 1 < t ? " " : "\n");
      }
      text << S + static_cast<int>(random() % 5) << " " << t << "\n" << f.str();
      break;
    }
  }
  return text.str();
}

std::string randomDialogue(std::mt19937& random, int dataSets, bool endsInAFailure) {
  std::string input;
  for (int i = 1; i <= dataSets; ++i) input += randomDataSet(random, i);
  if (endsInAFailure) input += "LAST\n31 x\n";
  return input;
}

// Serves `bytes` in pieces of random size, saying at random that a read may
// wait; after `failAt` bytes, if given, a read fails. The pieces and answers
// are the same for every run of one seed.
class RandomSource : public ByteSource {
 public:
  RandomSource(std::string bytes, std::uint32_t seed, std::optional<std::size_t> failAt)
      : bytes_(std::move(bytes)), random_(seed), failAt_(failAt) {}

  std::size_t read(std::span<char> buffer) override {
    const std::size_t end = failAt_ ? std::min(*failAt_, bytes_.size()) : bytes_.size();
    if (position_ == end && failAt_ && *failAt_ < bytes_.size()) {
      throw InputError("Input/output error");
    }
    const std::size_t piece = 1 + random_() % 700;
    const std::size_t count = std::min({buffer.size(), piece, end - position_});
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return count;
  }
  bool mayWait() const override { return (random_() % 4) == 0; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  mutable std::mt19937 random_;
  std::optional<std::size_t> failAt_;
};

// Both streams in one log, in the order written, as on one pipe, each write
// kept whole with its stream; the results' writes may fail from a byte on.
// Writes take a little time now and then: a slow reader.
class SharedLog {
 public:
  struct Write {
    bool message;
    std::string bytes;
  };

  explicit SharedLog(std::optional<std::size_t> resultsFailAt) : failAt_(resultsFailAt) {}

  void add(bool message, std::span<const char> bytes) {
    const std::lock_guard lock(mutex_);
    if (!message && failAt_ && results_ + bytes.size() > *failAt_) {
      throw OutputError("No space left on device");
    }
    if (++writes_ % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (!message) results_ += bytes.size();
    log_.push_back({message, std::string(bytes.data(), bytes.size())});
  }

  std::string stream(bool message) const {
    std::string text;
    for (const Write& write : log_) {
      if (write.message == message) text += write.bytes;
    }
    return text;
  }
  const std::vector<Write>& log() const { return log_; }

 private:
  std::mutex mutex_;
  std::optional<std::size_t> failAt_;
  std::size_t results_ = 0;
  std::size_t writes_ = 0;
  std::vector<Write> log_;
};

class LogSink : public ByteSink {
 public:
  LogSink(SharedLog& log, bool message) : log_(log), message_(message) {}
  void write(std::span<const char> bytes) override { log_.add(message_, bytes); }

 private:
  SharedLog& log_;
  bool message_;
};

struct Outcome {
  int status;
  std::string results;
  std::string messages;
  std::vector<SharedLog::Write> log;
};

Outcome runWith(const RunOptions& options, const std::string& input, std::uint32_t seed,
                const Concurrency& concurrency, std::optional<std::size_t> inputFailsAt,
                std::optional<std::size_t> outputFailsAt) {
  SharedLog log(outputFailsAt);
  LogSink results(log, false);
  LogSink messages(log, true);
  RandomSource source(input, seed, inputFailsAt);
  const int status = run(options, source, {results, results, messages}, concurrency);
  return {status, log.stream(false), log.stream(true), log.log()};
}

// The number of the data set a line names: its first cell in CSV, TSV and
// JSON Lines (the "data_set" key comes first), and "data set N" in a
// message; none for a header or a diagnostic.
std::optional<long> dataSetOf(const std::string& line) {
  std::size_t at = 0;
  if (line.starts_with("jkspecies: ")) {
    at = line.find("data set ");
    if (at == std::string::npos) return std::nullopt;
    at += 9;
  } else if (line.starts_with("{\"data_set\":")) {
    at = 12;
  }
  if (at >= line.size() || line[at] < '0' || line[at] > '9') return std::nullopt;
  return std::stol(line.substr(at));
}

// On one pipe: every write ends a line, and no row of a data set comes
// before a message of an earlier one.
void expectWholeLinesInOrder(const std::vector<SharedLog::Write>& log) {
  long lastRow = 0;
  for (const SharedLog::Write& write : log) {
    ASSERT_FALSE(write.bytes.empty());
    ASSERT_EQ(write.bytes.back(), '\n') << "a write that cuts a line";
    std::istringstream lines(write.bytes);
    for (std::string line; std::getline(lines, line);) {
      const std::optional<long> number = dataSetOf(line);
      if (!number) continue;
      if (write.message) {
        ASSERT_GE(*number, lastRow) << "a message after a later data set's row: " << line;
      } else {
        lastRow = *number;
      }
    }
  }
}

struct Mode {
  std::string name;
  RunOptions options;
};

std::vector<Mode> modes() {
  std::vector<Mode> all;
  RunOptions text;
  all.push_back({"report", text});
  RunOptions level = text;
  level.levelGiven = true;
  level.level = 0.9;
  all.push_back({"report with its interval", level});
  for (const auto& [name, format] :
       {std::pair{"csv", OutputFormat::kCsv}, std::pair{"tsv", OutputFormat::kTsv},
        std::pair{"json", OutputFormat::kJson}}) {
    RunOptions options;
    options.format = format;
    all.push_back({name, options});
  }
  RunOptions orders;
  orders.format = OutputFormat::kCsv;
  orders.orders = true;
  all.push_back({"csv orders", orders});
  return all;
}

// Every combination of threads a run can have, and some it never has.
std::vector<Concurrency> concurrencies() {
  std::vector<Concurrency> all;
  for (const std::size_t workers : {0u, 1u, 2u, 3u, 8u}) {
    for (const bool background : {false, true}) {
      for (const std::size_t batch : {1u, 3u, 7u, 64u, 512u}) {
        all.push_back({workers, background, batch});
      }
    }
  }
  return all;
}

const Concurrency kInTurn{0, false, 512};

TEST(OutputOrderStressTest, EveryConcurrencyWritesTheBytesOfEstimatingInTurn) {
  std::mt19937 random(20270102);
  for (int round = 0; round < 6; ++round) {
    const std::string input = randomDialogue(random, 40 + round * 60, round % 2 == 1);
    for (const Mode& mode : modes()) {
      SCOPED_TRACE(mode.name);
      const Outcome reference =
          runWith(mode.options, input, 1, kInTurn, std::nullopt, std::nullopt);
      for (const Concurrency& concurrency : concurrencies()) {
        SCOPED_TRACE(testing::Message()
                     << "round " << round << ", " << concurrency.workers << " workers, background "
                     << concurrency.backgroundOutput << ", batches of " << concurrency.batchSize);
        const auto seed = static_cast<std::uint32_t>(random());
        const Outcome got =
            runWith(mode.options, input, seed, concurrency, std::nullopt, std::nullopt);
        ASSERT_EQ(got.status, reference.status);
        ASSERT_EQ(got.results, reference.results);
        ASSERT_EQ(got.messages, reference.messages);
        if (mode.options.format != OutputFormat::kText) expectWholeLinesInOrder(got.log);
      }
    }
  }
}

// A failure to read, met at a random byte: the bytes before it as read in
// turn, and one diagnostic.
TEST(OutputOrderStressTest, AReadThatFailsEndsTheRunAsInTurn) {
  std::mt19937 random(7);
  const std::string input = randomDialogue(random, 300, false);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t failAt = random() % input.size();
    for (const Mode& mode : modes()) {
      SCOPED_TRACE(testing::Message() << mode.name << ", failing at byte " << failAt);
      const Outcome reference = runWith(mode.options, input, 1, kInTurn, failAt, std::nullopt);
      ASSERT_EQ(reference.status, 1);
      for (const Concurrency concurrency : {Concurrency{1, true, 3}, Concurrency{3, true, 7},
                                            Concurrency{8, false, 64}, Concurrency{2, true, 512}}) {
        const Outcome got = runWith(mode.options, input, static_cast<std::uint32_t>(random()),
                                    concurrency, failAt, std::nullopt);
        ASSERT_EQ(got.status, reference.status);
        ASSERT_EQ(got.results, reference.results);
        ASSERT_EQ(got.messages, reference.messages);
      }
    }
  }
}

// A failure to write, at a random byte of the results: what was written is
// a prefix of the whole output, in whole lines, the messages written a prefix
// of theirs, then one diagnostic and nothing more.
TEST(OutputOrderStressTest, AWriteThatFailsIsReportedOnceAfterAPrefix) {
  std::mt19937 random(11);
  const std::string input = randomDialogue(random, 400, false);
  for (const Mode& mode : modes()) {
    const Outcome whole = runWith(mode.options, input, 1, kInTurn, std::nullopt, std::nullopt);
    for (int trial = 0; trial < 12; ++trial) {
      const std::size_t failAt = random() % whole.results.size();
      for (const Concurrency& concurrency :
           {kInTurn, Concurrency{1, true, 3}, Concurrency{3, true, 7}, Concurrency{8, false, 64},
            Concurrency{4, true, 512}}) {
        SCOPED_TRACE(testing::Message() << mode.name << ", failing at byte " << failAt << ", "
                                        << concurrency.workers << " workers");
        const Outcome got = runWith(mode.options, input, static_cast<std::uint32_t>(random()),
                                    concurrency, std::nullopt, failAt);
        ASSERT_EQ(got.status, 1);
        ASSERT_LE(got.results.size(), failAt);
        ASSERT_TRUE(whole.results.starts_with(got.results));
        const std::string diagnostic =
            "*ERR* IO-09 cannot write standard output: No space left on device\n";
        ASSERT_TRUE(got.messages.ends_with(diagnostic)) << got.messages;
        const std::string before = got.messages.substr(0, got.messages.size() - diagnostic.size());
        ASSERT_TRUE(whole.messages.starts_with(before));
        ASSERT_EQ(got.log.back().bytes, diagnostic) << "nothing after the diagnostic";
      }
    }
  }
}

}  // namespace
}  // namespace jkspecies
