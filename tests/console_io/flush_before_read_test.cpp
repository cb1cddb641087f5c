// Output goes out before every read, so that a prompt is visible before the
// program waits for its answer.
#include "console_io/flush_before_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_io/line_reader.h"
#include "console_io/message_buffer.h"
#include "console_io/messages_first.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

// Records what the sink held each time the program asked for input.
class WatchingSource : public ByteSource {
 public:
  WatchingSource(std::string input, const MemorySink& sink)
      : input_(std::move(input)), sink_(sink) {}
  std::size_t read(std::span<char> buffer) override {
    seenOutput.push_back(sink_.bytes());
    const std::size_t count = std::min<std::size_t>(buffer.size(), input_.size() ? 2 : 0);
    std::copy_n(input_.begin(), count, buffer.begin());
    input_.erase(0, count);
    return count;
  }
  std::vector<std::string> seenOutput;

 private:
  std::string input_;
  const MemorySink& sink_;
};

TEST(FlushBeforeReadTest, FlushesOutputBeforeEveryRead) {
  MemorySink sink;
  WatchingSource source("ABC\n", sink);
  RecordWriter writer(sink);
  FlushBeforeRead prompted(source, writer);
  LineReader reader(prompted);
  writer.writeText("PROMPT:");
  ASSERT_NE(reader.readLine(), nullptr);
  ASSERT_EQ(source.seenOutput.size(), 2u);  // "AB", then "C\n"
  EXPECT_EQ(source.seenOutput.front(), "PROMPT:\r\n");
  writer.writeText("NEXT:");
  EXPECT_EQ(reader.readLine(), nullptr);
  EXPECT_EQ(source.seenOutput.back(), "PROMPT:\r\nNEXT:\r\n");
}

// A source whose reads may wait, and a sink that counts its drains.
class WaitingSource : public ByteSource {
 public:
  std::size_t read(std::span<char>) override { return 0; }
  bool mayWait() const override { return true; }
};

class DrainCountingSink : public MemorySink {
 public:
  void drain() override { ++drains; }
  int drains = 0;
};

TEST(FlushBeforeReadTest, WaitsForTheOutputWhereTheReadMayWait) {
  DrainCountingSink sink;
  RecordWriter writer(sink);
  WaitingSource waiting;
  FlushBeforeRead prompted(waiting, writer);
  writer.writeText("PROMPT:");
  char buffer[8];
  prompted.read(buffer);
  EXPECT_EQ(sink.bytes(), "PROMPT:\r\n");
  EXPECT_EQ(sink.drains, 1);
  // A source that has its bytes at hand: no waiting for the output.
  MemorySource ready("x");
  FlushBeforeRead flushed(ready, writer);
  writer.writeText("NEXT:");
  flushed.read(buffer);
  EXPECT_EQ(sink.bytes(), "PROMPT:\r\nNEXT:\r\n");
  EXPECT_EQ(sink.drains, 1);
}

// Warnings held for the error stream go out at the latest when the output is
// waited for: before a read that may wait, also with no output of its own to
// hand over, and before the output where there is some.
TEST(FlushBeforeReadTest, WritesTheWarningsHeldBeforeAReadThatMayWait) {
  DrainCountingSink shared;  // standard output and error on one pipe
  MessageBuffer warnings(&shared);
  MessagesFirst output(shared, warnings);
  RecordWriter writer(output);
  WaitingSource waiting;
  FlushBeforeRead prompted(waiting, writer);
  char buffer[8];
  warnings.append("jkspecies: warning: W1\n");
  prompted.read(buffer);
  EXPECT_EQ(shared.bytes(), "jkspecies: warning: W1\n");
  writer.writeText("ROW 1");
  warnings.append("jkspecies: warning: W2\n");
  prompted.read(buffer);
  EXPECT_EQ(shared.bytes(), "jkspecies: warning: W1\njkspecies: warning: W2\nROW 1\r\n");
  EXPECT_EQ(shared.drains, 2);
}

}  // namespace
}  // namespace jkspecies
