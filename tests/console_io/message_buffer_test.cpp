// Messages held in a buffer and written together: one write for many lines,
// a write before the bound is passed, long texts whole, a failure ignored.
#include "console_io/message_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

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

}  // namespace
}  // namespace jkspecies
