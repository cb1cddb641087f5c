// The writer thread: buffers come out whole and in order, through every path
// in (hand-over, copy, another size); a failure stops everything after it and
// is thrown exactly once; drain waits for the last byte.
#include "console_io/background_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "console_io/record_writer.h"
#include "support/memory_streams.h"

namespace jkspecies {
namespace {

constexpr std::size_t kCapacity = 64;

// A sink below that is slow, so that buffers queue up, and that can fail at
// its Nth write.
class SlowSink : public ByteSink {
 public:
  explicit SlowSink(int failAt = 0) : failAt_(failAt) {}
  void write(std::span<const char> bytes) override {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (++writes_ == failAt_) throw OutputError("Input/output error");
    bytes_.append(bytes.data(), bytes.size());
  }
  std::string bytes() const { return bytes_; }
  int writes() const { return writes_; }

 private:
  int failAt_;
  std::atomic<int> writes_{0};
  std::string bytes_;
};

// Hands `text` over in a buffer of the ring's size.
void handOver(BackgroundSink& sink, std::unique_ptr<char[]>& buffer, const std::string& text) {
  ASSERT_LE(text.size(), kCapacity);
  std::memcpy(buffer.get(), text.data(), text.size());
  sink.handOver(buffer, kCapacity, text.size());
  ASSERT_NE(buffer, nullptr);
}

TEST(BackgroundSinkTest, WritesEveryBufferInOrder) {
  SlowSink below;
  std::string expected;
  {
    BackgroundSink sink(below, kCapacity, 3);
    auto buffer = std::make_unique<char[]>(kCapacity);
    for (int i = 0; i < 40; ++i) {
      const std::string text = "line " + std::to_string(i) + "\n";
      handOver(sink, buffer, text);
      expected += text;
    }
    sink.write(std::string(150, 'x'));  // copied, over three buffers
    expected += std::string(150, 'x');
    std::unique_ptr<char[]> other = std::make_unique<char[]>(8);
    std::memcpy(other.get(), "odd size", 8);
    sink.handOver(other, 8, 8);  // not the ring's size: copied, the buffer stays
    expected += "odd size";
    sink.drain();
    EXPECT_EQ(below.bytes(), expected);
  }
  EXPECT_EQ(below.bytes(), expected);
}

TEST(BackgroundSinkTest, TheDestructorWritesWhatIsLeft) {
  SlowSink below;
  {
    BackgroundSink sink(below, kCapacity, 4);
    auto buffer = std::make_unique<char[]>(kCapacity);
    handOver(sink, buffer, "a");
    handOver(sink, buffer, "b");
  }
  EXPECT_EQ(below.bytes(), "ab");
}

TEST(BackgroundSinkTest, AFailureStopsTheOutputAndIsThrownOnce) {
  SlowSink below(3);
  BackgroundSink sink(below, kCapacity, 2);
  auto buffer = std::make_unique<char[]>(kCapacity);
  int thrown = 0;
  for (int i = 0; i < 20; ++i) {
    try {
      handOver(sink, buffer, std::to_string(i));
    } catch (const OutputError& failure) {
      ++thrown;
      EXPECT_STREQ(failure.what(), "Input/output error");
    }
  }
  try {
    sink.write(std::string("more"));
    sink.drain();
  } catch (const OutputError&) {
    ++thrown;
  }
  EXPECT_EQ(thrown, 1);
  // The two writes before the failure, nothing after it.
  EXPECT_EQ(below.bytes(), "01");
  EXPECT_EQ(below.writes(), 3);
}

TEST(BackgroundSinkTest, DrainReportsAFailureOfTheLastBuffer) {
  SlowSink below(1);
  BackgroundSink sink(below, kCapacity, 2);
  auto buffer = std::make_unique<char[]>(kCapacity);
  handOver(sink, buffer, "only");
  EXPECT_THROW(sink.drain(), OutputError);
  EXPECT_NO_THROW(sink.drain());
  EXPECT_EQ(below.bytes(), "");
}

TEST(BackgroundSinkTest, ARecordWriterHandsItsBuffersOver) {
  SlowSink below;
  std::string expected;
  {
    BackgroundSink sink(below, RecordWriter::kBufferSize, 3);
    RecordWriter writer(sink);
    // Enough lines to fill the buffer several times over.
    for (int i = 0; i < 20000; ++i) {
      const std::string text = "LINE " + std::to_string(i) + std::string(40, '.');
      writer.writeText(text);
      expected += text + "\r\n";
    }
    writer.finish();
    EXPECT_EQ(below.bytes(), expected);
  }
  EXPECT_GE(below.writes(), 4);
}

}  // namespace
}  // namespace jkspecies
