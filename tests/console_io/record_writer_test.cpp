/*
 * Checks the exact bytes that a RecordWriter hands to its sink, and when it does so. Most line
 * tests go through written(), which runs a callback on a fresh writer over a MemorySink, flushes
 * and returns the bytes; fields() does this for one layout constant. Layout rules known at compile
 * time are tested with static_assert, so breaking one stops the build instead of failing a test.
 * The RecordWriterTest cases set up their own sink and writer, since they look at separate writes,
 * reserved space or a failure.
 */
#include "console_io/record_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/memory_streams.h"

namespace jkspecies {
namespace {

std::string written(const auto& write) {
  MemorySink sink;
  RecordWriter writer(sink);
  write(writer);
  // The writer holds its lines until flushed, so without this the bytes read below could still be
  // empty.
  writer.flush();
  return sink.bytes();
}

TEST(WriteTextTest, WritesTheTextAndCarriageReturnLineFeed) {
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText("TITLE:"); }), "TITLE:\r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(" "); }), " \r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(""); }), "\r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(" keep  "); }), " keep  \r\n");
}

// The 2049 characters give two full lines and one holding just the c. A text of exactly 1024 gives
// one line, with no empty line after it.
TEST(WriteTextTest, SplitsTextsLongerThanALine) {
  const std::string text = std::string(1024, 'a') + std::string(1024, 'b') + "c";
  EXPECT_EQ(written([&](RecordWriter& w) { w.writeText(text); }),
            std::string(1024, 'a') + "\r\n" + std::string(1024, 'b') + "\r\nc\r\n");
  EXPECT_EQ(written([&](RecordWriter& w) { w.writeText(std::string(1024, 'a')); }),
            std::string(1024, 'a') + "\r\n");
}

template <const auto& kLayout, typename... Values>
std::string fields(const Values&... values) {
  return written([&](RecordWriter& w) { w.writeFields<kLayout>(values...); });
}

// Whether writeFields takes kLayout with values of these types: what does not
// compile is false here.
template <const auto& kLayout, typename... Values>
constexpr bool kWritable = requires(RecordWriter& w, const Values&... values) {
  // Only constraints on the declaration of writeFields can make this false; a check inside its
  // body would not.
  w.writeFields<kLayout>(values...);
};

// With the values below this gives one blank, K=, the 7 right-justified in 4 places, 46.
// right-justified in 7 with its point kept, two blanks, and the text at its own length.
constexpr std::array<LayoutElement, 6> kElements = {
    Skip{1}, Literal{"K="}, IntegerField{4, 1}, DecimalField{7, 0}, Skip{2}, TextField{0}};

TEST(WriteFieldsTest, ElementsBuildTheLine) {
  EXPECT_EQ(fields<kElements>(std::int32_t{7}, 46.0, std::string_view("end ")),
            " K=   7    46.  end \r\n");
}

constexpr std::array<LayoutElement, 2> kTrailingSkip = {Literal{"AB"}, Skip{5}};
constexpr std::array<LayoutElement, 4> kSkipBeforeBreak = {Literal{"AB"}, Skip{3}, RecordBreak{1},
                                                           Literal{"C"}};
constexpr std::array<LayoutElement, 1> kOnlySkip = {Skip{4}};

// A skip only moves the position: its blanks appear once something follows on the same line, as
// before K= above. At a break or at the end of the layout they are dropped.
TEST(WriteFieldsTest, SkipDoesNotLengthenTheLine) {
  EXPECT_EQ(fields<kTrailingSkip>(), "AB\r\n");
  EXPECT_EQ(fields<kSkipBeforeBreak>(), "AB\r\nC\r\n");
  EXPECT_EQ(fields<kOnlySkip>(), "\r\n");
}

constexpr std::array<LayoutElement, 4> kBreaks = {RecordBreak{1}, Literal{"A"}, RecordBreak{2},
                                                  Literal{"B"}};
constexpr std::array<LayoutElement, 1> kBreakOnly = {RecordBreak{3}};

// The end of the layout ends a line too, so three breaks alone give four line ends. In kBreaks the
// double break ends the line of A and leaves one empty line before B.
TEST(WriteFieldsTest, RecordBreaksEndLines) {
  EXPECT_EQ(fields<kBreaks>(), "\r\nA\r\n\r\nB\r\n");
  EXPECT_EQ(fields<kBreakOnly>(), "\r\n\r\n\r\n\r\n");
}

constexpr std::array<LayoutElement, 3> kTextFields = {TextField{5}, TextField{2}, TextField{0}};
constexpr std::array<LayoutElement, 1> kWholeText = {TextField{0}};

// A short text is right-justified, a long one is cut to its first characters, and width 0 takes
// the text whole. Blanks that end a text are data and stay, unlike those of a skip.
TEST(WriteFieldsTest, TextFieldWidths) {
  EXPECT_EQ(fields<kTextFields>(std::string_view("ab"), std::string_view("xyz"),
                                std::string_view(" title  ")),
            "   abxy title  \r\n");
  const std::string eighty = "EIGHTY" + std::string(74, ' ');
  EXPECT_EQ(fields<kWholeText>(std::string_view(eighty)), eighty + "\r\n");
}

constexpr std::array<char, kRecordCapacity> kFullLine = [] {
  std::array<char, kRecordCapacity> line{};
  line.fill('x');
  return line;
}();
constexpr std::array<LayoutElement, 1> kFits = {
    Literal{std::string_view(kFullLine.data(), kFullLine.size())}};
constexpr std::array<LayoutElement, 2> kPasses = {
    Skip{1}, Literal{std::string_view(kFullLine.data(), kFullLine.size())}};
// The first record is one position wide and the second one too many, so checking the first record
// alone would miss it.
constexpr std::array<LayoutElement, 3> kSecondRecordPasses = {
    Literal{"A"}, RecordBreak{1}, DecimalField{static_cast<int>(kRecordCapacity) + 1, 4}};

TEST(WriteFieldsTest, LineHoldsExactly1024Positions) {
  const std::string full(1024, 'x');
  EXPECT_EQ(fields<kFits>(), full + "\r\n");
  static_assert(widestRecord(kFits) == kRecordCapacity && kWritable<kFits>);
  static_assert(widestRecord(kPasses) == kRecordCapacity + 1 && !kWritable<kPasses>);
  static_assert(!kWritable<kSecondRecordPasses, double>);
  // A text whose width only the run knows is checked when it runs.
  EXPECT_THROW(fields<kElements>(std::int32_t{7}, 46.0, std::string_view(full)), std::logic_error);
}

constexpr std::array<LayoutElement, 1> kDecimal = {DecimalField{10, 4}};
constexpr std::array<LayoutElement, 1> kTooManyDecimals = {DecimalField{30, 23}};
// The literal needs no value and fits, which leaves the zero skip as the reason this layout is
// refused.
constexpr std::array<LayoutElement, 2> kEmptySkip = {Skip{0}, Literal{"A"}};

TEST(WriteFieldsTest, ValuesMustMatchTheFields) {
  static_assert(kWritable<kDecimal, double>);
  static_assert(!kWritable<kDecimal, std::int32_t>);    // of the wrong kind
  static_assert(!kWritable<kDecimal>);                  // too few
  static_assert(!kWritable<kDecimal, double, double>);  // too many
  static_assert(!kWritable<kTooManyDecimals, double>);
  static_assert(!kWritable<kEmptySkip>);
  EXPECT_EQ(fields<kDecimal>(0.5), "    0.5000\r\n");
}

TEST(RecordWriterTest, HoldsLinesUntilFlushedAndHandsThemOverWhole) {
  MemorySink sink;
  RecordWriter writer(sink);
  writer.writeText("ONE");
  EXPECT_EQ(sink.bytes(), "");
  writer.flush();
  EXPECT_EQ(sink.bytes(), "ONE\r\n");
  // Nothing is held any more, so this must not reach the sink; even an empty write would raise the
  // count to 2.
  writer.flush();
  EXPECT_EQ(sink.writeCount(), 1U);
}

// Keeps every write apart, to see where the writer cuts its output.
class WriteLog : public ByteSink {
 public:
  void write(std::span<const char> bytes) override {
    writes.emplace_back(bytes.begin(), bytes.end());
  }
  std::vector<std::string> writes;
};

TEST(RecordWriterTest, EveryWriteToTheSinkEndsALine) {
  WriteLog sink;
  RecordWriter writer(sink);
  const std::string line(1000, 'z');
  for (int i = 0; i < 500; ++i) writer.writeText(line);
  writer.flush();
  // A single write would end a line wherever the writer cuts, so the check needs the 501000 bytes
  // to exceed the buffer. If the buffer grows past that, more lines are needed here.
  ASSERT_GT(sink.writes.size(), 1U);
  std::string all;
  for (const std::string& write : sink.writes) {
    EXPECT_TRUE(write.ends_with(line + "\r\n"));
    all += write;
  }
  EXPECT_EQ(all.size(), 500U * 1002U);
}

TEST(RecordWriterTest, ReservedBytesJoinTheBufferInOrder) {
  MemorySink sink;
  RecordWriter writer(sink);
  writer.writeBytes("a\n");
  // Eight bytes are reserved and two used: the pointer given to commitBytes marks the end of what
  // counts, so the other six never reach the sink.
  char* line = writer.reserveBytes(8);
  line[0] = 'b';
  line[1] = '\n';
  writer.commitBytes(line + 2);
  writer.writeBytes("c\n");
  writer.flush();
  EXPECT_EQ(sink.bytes(), "a\nb\nc\n");
  EXPECT_EQ(sink.writeCount(), 1u);
}

TEST(RecordWriterTest, ReservingMoreThanIsLeftFlushesFirst) {
  MemorySink sink;
  RecordWriter writer(sink);
  // This leaves 10 bytes free, one fewer than is reserved next. The held bytes then go out as the
  // first write, and the final flush makes the second.
  const std::string first(RecordWriter::kBufferSize - 10, 'x');
  writer.writeBytes(first);
  char* line = writer.reserveBytes(11);
  std::fill_n(line, 11, 'y');
  writer.commitBytes(line + 11);
  writer.flush();
  EXPECT_EQ(sink.bytes(), first + std::string(11, 'y'));
  EXPECT_EQ(sink.writeCount(), 2u);
}

TEST(RecordWriterTest, OutputFailureReachesTheCaller) {
  MemorySink full(4);
  RecordWriter writer(full);
  writer.writeText("TITLE:");
  // writeText only holds the 8 bytes of the line, so the sink's failure comes out of flush.
  EXPECT_THROW(writer.flush(), OutputError);
}

}  // namespace
}  // namespace jkspecies
