#include "console_io/record_writer.h"

#include <gtest/gtest.h>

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
  writer.flush();
  return sink.bytes();
}

TEST(WriteTextTest, WritesTheTextAndCarriageReturnLineFeed) {
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText("TITLE:"); }), "TITLE:\r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(" "); }), " \r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(""); }), "\r\n");
  EXPECT_EQ(written([](RecordWriter& w) { w.writeText(" keep  "); }), " keep  \r\n");
}

TEST(WriteTextTest, SplitsTextsLongerThanALine) {
  const std::string text = std::string(1024, 'a') + std::string(1024, 'b') + "c";
  EXPECT_EQ(written([&](RecordWriter& w) { w.writeText(text); }),
            std::string(1024, 'a') + "\r\n" + std::string(1024, 'b') + "\r\nc\r\n");
  EXPECT_EQ(written([&](RecordWriter& w) { w.writeText(std::string(1024, 'a')); }),
            std::string(1024, 'a') + "\r\n");
}

std::string fields(FieldLayout layout, std::span<const FieldValue> values) {
  return written([&](RecordWriter& w) { w.writeFields(layout, values); });
}

TEST(WriteFieldsTest, ElementsBuildTheLine) {
  const std::array<LayoutElement, 6> layout = {
      Skip{1}, Literal{"K="}, IntegerField{4, 1}, DecimalField{7, 0}, Skip{2}, TextField{0}};
  const std::array<FieldValue, 3> values = {std::int32_t{7}, 46.0, std::string_view("end ")};
  EXPECT_EQ(fields(layout, values), " K=   7    46.  end \r\n");
}

TEST(WriteFieldsTest, SkipDoesNotLengthenTheLine) {
  const std::array<LayoutElement, 2> trailing = {Literal{"AB"}, Skip{5}};
  EXPECT_EQ(fields(trailing, {}), "AB\r\n");
  const std::array<LayoutElement, 4> beforeBreak = {Literal{"AB"}, Skip{3}, RecordBreak{1},
                                                    Literal{"C"}};
  EXPECT_EQ(fields(beforeBreak, {}), "AB\r\nC\r\n");
  const std::array<LayoutElement, 1> onlySkip = {Skip{4}};
  EXPECT_EQ(fields(onlySkip, {}), "\r\n");
}

TEST(WriteFieldsTest, RecordBreaksEndLines) {
  const std::array<LayoutElement, 4> layout = {RecordBreak{1}, Literal{"A"}, RecordBreak{2},
                                               Literal{"B"}};
  EXPECT_EQ(fields(layout, {}), "\r\nA\r\n\r\nB\r\n");
  const std::array<LayoutElement, 1> breakOnly = {RecordBreak{3}};
  EXPECT_EQ(fields(breakOnly, {}), "\r\n\r\n\r\n\r\n");
}

TEST(WriteFieldsTest, TextFieldWidths) {
  const std::array<LayoutElement, 3> layout = {TextField{5}, TextField{2}, TextField{0}};
  const std::array<FieldValue, 3> values = {std::string_view("ab"), std::string_view("xyz"),
                                            std::string_view(" title  ")};
  EXPECT_EQ(fields(layout, values), "   abxy title  \r\n");
  const std::string eighty = "EIGHTY" + std::string(74, ' ');
  const std::array<LayoutElement, 1> whole = {TextField{0}};
  const std::array<FieldValue, 1> title = {std::string_view(eighty)};
  EXPECT_EQ(fields(whole, title), eighty + "\r\n");
}

TEST(WriteFieldsTest, LineHoldsExactly1024Positions) {
  const std::string full(1024, 'x');
  const std::array<LayoutElement, 1> fits = {Literal{full}};
  EXPECT_EQ(fields(fits, {}), full + "\r\n");
  const std::array<LayoutElement, 2> passes = {Skip{1}, Literal{full}};
  EXPECT_THROW(fields(passes, {}), std::logic_error);
}

TEST(WriteFieldsTest, ValuesMustMatchTheFields) {
  const std::array<LayoutElement, 1> layout = {DecimalField{10, 4}};
  const std::array<FieldValue, 1> wrongKind = {std::int32_t{1}};
  EXPECT_THROW(fields(layout, wrongKind), std::logic_error);
  EXPECT_THROW(fields(layout, {}), std::logic_error);
  const std::array<FieldValue, 2> tooMany = {1.0, 2.0};
  EXPECT_THROW(fields(layout, tooMany), std::logic_error);
}

TEST(RecordWriterTest, HoldsLinesUntilFlushedAndHandsThemOverWhole) {
  MemorySink sink;
  RecordWriter writer(sink);
  writer.writeText("ONE");
  EXPECT_EQ(sink.bytes(), "");
  writer.flush();
  EXPECT_EQ(sink.bytes(), "ONE\r\n");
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
  ASSERT_GT(sink.writes.size(), 1U);
  std::string all;
  for (const std::string& write : sink.writes) {
    EXPECT_TRUE(write.ends_with(line + "\r\n"));
    all += write;
  }
  EXPECT_EQ(all.size(), 500U * 1002U);
}

TEST(RecordWriterTest, OutputFailureReachesTheCaller) {
  MemorySink full(4);
  RecordWriter writer(full);
  writer.writeText("TITLE:");
  EXPECT_THROW(writer.flush(), OutputError);
}

}  // namespace
}  // namespace jkspecies
