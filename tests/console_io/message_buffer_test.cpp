// Messages held in a buffer and written together: one write for many lines,
// a write before the bound is passed, long texts whole, a failure ignored;
// and the sink and source that write them first.
#include "console_io/message_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "console_io/messages_first.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

TEST(MessageBufferTest, HoldsLinesUntilFlushedThenWritesThemAtOnce) {
  MemorySink errors;
  MessageBuffer messages(&errors);
  messages.append("one\n");
  char* out = messages.reserve(16);
  std::memcpy(out, "two\n", 4);
  messages.commit(out + 4);
  EXPECT_EQ(errors.bytes(), "");
  messages.flush();
  EXPECT_EQ(errors.bytes(), "one\ntwo\n");
  EXPECT_EQ(errors.writeCount(), 1u);
  messages.flush();  // nothing held: no write
  EXPECT_EQ(errors.writeCount(), 1u);
}

TEST(MessageBufferTest, WritesWhatItHoldsBeforePassingItsBound) {
  MemorySink errors;
  MessageBuffer messages(&errors);
  const std::string line(1000, 'x');
  std::string expected;
  const std::size_t lines = MessageBuffer::kBound / line.size() + 1;
  for (std::size_t i = 0; i < lines; ++i) {
    messages.append(line);
    expected += line;
  }
  // The last line does not fit: the ones before went out, whole, in one write.
  EXPECT_EQ(errors.writeCount(), 1u);
  EXPECT_EQ(errors.bytes(), expected.substr(0, (lines - 1) * line.size()));
  messages.flush();
  EXPECT_EQ(errors.bytes(), expected);
}

TEST(MessageBufferTest, TakesTextsLongerThanItsBound) {
  MemorySink errors;
  MessageBuffer messages(&errors);
  messages.append("start\n");
  const std::string text(2 * MessageBuffer::kBound + 5, 'y');
  messages.append(text);
  messages.flush();
  EXPECT_EQ(errors.bytes(), "start\n" + text);
}

TEST(MessageBufferTest, IgnoresAFailingStreamAndWritesAtTheEnd) {
  MemorySink failing(0);
  {
    MessageBuffer messages(&failing);
    messages.append("lost\n");
    EXPECT_NO_THROW(messages.flush());
  }
  MemorySink errors;
  {
    MessageBuffer messages(&errors);
    messages.append("last\n");
  }
  EXPECT_EQ(errors.bytes(), "last\n");
}

// Standard output and error on one pipe, as with 2>&1: whatever the sink
// hands on, the messages held go first.
TEST(MessagesFirstTest, WritesTheMessagesBeforeEverythingItHandsOn) {
  MemorySink shared;
  MessageBuffer messages(&shared);
  MessagesFirst output(shared, messages);
  messages.append("W1\n");
  output.write(std::string_view("ROW 1\n"));
  messages.append("W2\n");
  auto buffer = std::make_unique<char[]>(8);
  std::memcpy(buffer.get(), "ROW 2\n", 6);
  output.handOver(buffer, 8, 6);
  messages.append("W3\n");
  EXPECT_EQ(shared.bytes(), "W1\nROW 1\nW2\nROW 2\n");
  output.drain();
  EXPECT_EQ(shared.bytes(), "W1\nROW 1\nW2\nROW 2\nW3\n");
}

// A source whose reads may wait or not, recording what the error stream held
// at each read.
class RecordingSource : public ByteSource {
 public:
  RecordingSource(const MemorySink& errors, bool waits) : errors_(errors), waits_(waits) {}
  std::size_t read(std::span<char>) override {
    seen.push_back(errors_.bytes());
    return 0;
  }
  bool mayWait() const override { return waits_; }
  std::vector<std::string> seen;

 private:
  const MemorySink& errors_;
  bool waits_;
};

TEST(MessagesBeforeWaitTest, WritesTheMessagesBeforeAReadThatMayWaitOnly) {
  MemorySink errors;
  MessageBuffer messages(&errors);
  messages.append("W1\n");
  RecordingSource ready(errors, false);
  char buffer[4];
  MessagesBeforeWait(ready, messages).read(buffer);
  EXPECT_EQ(ready.seen.back(), "");
  RecordingSource waiting(errors, true);
  MessagesBeforeWait before(waiting, messages);
  EXPECT_TRUE(before.mayWait());
  before.read(buffer);
  EXPECT_EQ(waiting.seen.back(), "W1\n");
}

}  // namespace
}  // namespace jkspecies
