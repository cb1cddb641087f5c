// Whole output lines to a byte sink: free-form text lines (writeText) and
// fixed-layout lines (writeFields). Every line ends in carriage return and line
// feed. Lines are built in place in a buffer and the buffer is handed to the
// sink whole, when it has no room for one more line of kRecordCapacity
// characters and whenever flush() is called (before input is read, before a
// diagnostic, at the end of the run); a sink that writes in the background
// gives another buffer back. Raw bytes (writeBytes) go through the same
// buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

#include "console_io/byte_stream.h"
#include "console_io/field_layout.h"
#include "console_io/field_rendering.h"
#include "console_io/records.h"

namespace jkspecies {

class RecordWriter {
 public:
  // Large enough that the sink sees few, large writes.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 18;

  explicit RecordWriter(ByteSink& sink);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes `text` unchanged as one line; a text longer than kRecordCapacity
  // becomes several lines of at most that many characters. Inline, so that a
  // constant text is copied as the constant it is.
  void writeText(std::string_view text) {
    if (text.size() > kRecordCapacity) [[unlikely]] {
      writeLongText(text);
      return;
    }
    std::memcpy(startLine(), text.data(), text.size());
    endLine(text.size());
  }

  // Renders the layout kLayout (a constant) with `values`, one per
  // value-taking element, in order, of the element's type (LayoutWithValues),
  // and writes the resulting lines: one per record break, plus the last. The
  // layout is read while compiling: the lines come out of code with the
  // columns, widths and decimals in it. A text field of width 0 whose string
  // passes the end of the line is a programming error (std::logic_error).
  template <const auto& kLayout, typename... Values>
  requires LayoutWithValues<kLayout, Values...>
  [[gnu::always_inline]] void writeFields(const Values&... values);

  // Writes `bytes` as they are, for output whose lines end in a line feed
  // alone; the caller hands over whole lines.
  void writeBytes(std::string_view bytes);

  // Room for a line of at most `size` bytes (size <= kBufferSize), built in
  // place at the buffer's end, flushing the lines before it if need be; the
  // caller writes the line from the pointer returned and then hands over its
  // end with commitBytes. Nothing else may be written in between.
  [[gnu::always_inline]] char* reserveBytes(std::size_t size) {
    if (kBufferSize - used_ < size) [[unlikely]] {
      flush();
    }
    return buffer_.get() + used_;
  }
  void commitBytes(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Hands every buffered line to the sink, then the `count` bytes of whole
  // lines in `buffer`, one of kBufferSize bytes filled elsewhere (by another
  // RecordWriter); leaves in `buffer` one to fill next, as the sink's
  // handOver does. Throws OutputError on failure.
  void handOver(std::unique_ptr<char[]>& buffer, std::size_t count) {
    flush();
    sink_->handOver(buffer, kBufferSize, count);
  }

  // The bytes written and not yet handed to the sink.
  std::size_t buffered() const { return used_; }

  // Hands every buffered line to the sink. Throws OutputError on failure.
  void flush();
  // Flushes, then waits until the sink has delivered everything handed to
  // it: the end of the run, or a wait for input. Throws OutputError on
  // failure.
  void finish();

  // Where the lines go from now on, those buffered included; returns where
  // they went before. For a writer that has to put them in their place among
  // lines of its own (program/parallel_estimation.h).
  ByteSink& redirect(ByteSink& sink) { return *std::exchange(sink_, &sink); }

 private:
  void writeLongText(std::string_view text);

  // The line being built, in place in the buffer: the column of the next
  // element, and how much of it is written. Columns skipped before an element
  // are blanked when it is written, so a skip at the end adds nothing.
  struct LineInProgress {
    char* chars;
    std::size_t start;  // where it begins in the buffer
    std::size_t column = 0;
    std::size_t length = 0;

    [[gnu::always_inline]] char* claim(std::size_t width) {
      std::memset(chars + length, ' ', column - length);
      char* field = chars + column;
      column += width;
      length = column;
      return field;
    }
  };

  // writeFields after a flush: out of line, the values taken by value, so
  // that the call is a jump with them where they are.
  template <const auto& kLayout, typename... Values>
  [[gnu::noinline]] void flushThenWriteFields(Values... values) {
    flush();
    writeFields<kLayout>(values...);
  }

  template <const auto& kLayout, typename Values, std::size_t... kIndex>
  [[gnu::always_inline]] void writeElements(LineInProgress& line, const Values& values,
                                            std::index_sequence<kIndex...>);
  template <const auto& kLayout, std::size_t kIndex, typename Values>
  [[gnu::always_inline]] void writeElement(LineInProgress& line, const Values& values);

  // Room for a line of up to kRecordCapacity characters at the buffer's end,
  // flushing the lines before it if need be; endLine(length) adds the line
  // end after its first `length` characters and keeps the line.
  char* startLine() {
    // used_ against a constant: one comparison.
    if (used_ > kBufferSize - (kRecordCapacity + kLineEnd.size())) [[unlikely]] {
      flush();
    }
    return buffer_.get() + used_;
  }
  void endLine(std::size_t length) {
    std::memcpy(buffer_.get() + used_ + length, kLineEnd.data(), kLineEnd.size());
    used_ += length + kLineEnd.size();
  }
  // The same for a line built in place, ended from what the line holds: the
  // bytes stored into it might be the writer's own members for all the
  // compiler knows, which would have it load them again.
  void endLine(const LineInProgress& line) {
    std::memcpy(line.chars + line.length, kLineEnd.data(), kLineEnd.size());
    used_ = line.start + line.length + kLineEnd.size();
  }

  static constexpr std::string_view kLineEnd = "\r\n";

  ByteSink* sink_;
  // Left uninitialized: only the lines built in it are ever handed over.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

namespace record_writer_detail {

[[noreturn]] void failTextPastLineEnd();

// Writes `text` into the `width` columns from `out`: right-justified, cut to them.
[[gnu::always_inline]] inline void writeText(std::string_view text, std::size_t width, char* out) {
  if (text.size() == width) [[likely]] {  // the fields' usual case, a copy of known size
    std::memcpy(out, text.data(), width);
  } else if (text.size() > width) {
    std::memcpy(out, text.data(), width);
  } else {
    const std::size_t pad = width - text.size();
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text.data(), text.size());
  }
}

}  // namespace record_writer_detail

template <const auto& kLayout, typename... Values>
requires LayoutWithValues<kLayout, Values...>
inline void RecordWriter::writeFields(const Values&... values) {
  // Room for all of the layout's lines at once, so that none of them flushes;
  // when there is too little, a flush and the same call again, as a tail
  // call: the usual path then calls nothing and keeps its values in the
  // registers it was given them in, with none to save.
  constexpr std::size_t kRoomNeeded = recordCount(kLayout) * (kRecordCapacity + kLineEnd.size());
  static_assert(kRoomNeeded <= kBufferSize);
  if (used_ > kBufferSize - kRoomNeeded) [[unlikely]] {
    return flushThenWriteFields<kLayout, Values...>(values...);
  }
  LineInProgress line = {buffer_.get() + used_, used_};
  writeElements<kLayout>(line, std::tie(values...), std::make_index_sequence<kLayout.size()>());
  endLine(line);
}

template <const auto& kLayout, typename Values, std::size_t... kIndex>
inline void RecordWriter::writeElements(LineInProgress& line, const Values& values,
                                        std::index_sequence<kIndex...>) {
  (writeElement<kLayout, kIndex>(line, values), ...);
}

// One element, chosen while compiling: what is left of it at run time is the
// rendering of its value.
template <const auto& kLayout, std::size_t kIndex, typename Values>
inline void RecordWriter::writeElement(LineInProgress& line, const Values& values) {
  constexpr const LayoutElement& kElement = kLayout[kIndex];
  if constexpr (std::holds_alternative<Literal>(kElement)) {
    constexpr std::string_view kText = std::get<Literal>(kElement).text;
    std::memcpy(line.claim(kText.size()), kText.data(), kText.size());
  } else if constexpr (std::holds_alternative<Skip>(kElement)) {
    line.column += static_cast<std::size_t>(std::get<Skip>(kElement).count);
  } else if constexpr (std::holds_alternative<RecordBreak>(kElement)) {
    for (int i = 0; i < std::get<RecordBreak>(kElement).count; ++i) {
      endLine(line);
      const std::size_t ended = line.length + kLineEnd.size();
      line = {line.chars + ended, line.start + ended};
    }
  } else {
    const auto& value = std::get<valueIndex(kLayout, kIndex)>(values);
    if constexpr (std::holds_alternative<TextField>(kElement)) {
      constexpr auto kWidth = static_cast<std::size_t>(std::get<TextField>(kElement).width);
      const std::size_t width = kWidth == 0 ? value.size() : kWidth;
      if (kWidth == 0 && line.column + width > kRecordCapacity) [[unlikely]] {
        record_writer_detail::failTextPastLineEnd();
      }
      record_writer_detail::writeText(value, width, line.claim(width));
    } else if constexpr (std::holds_alternative<IntegerField>(kElement)) {
      constexpr IntegerField kField = std::get<IntegerField>(kElement);
      using Shape = FixedIntegerShape<static_cast<std::size_t>(kField.width),
                                      static_cast<std::size_t>(kField.minimumDigits)>;
      renderInteger(value, Shape{}, line.claim(Shape::width));
    } else {
      constexpr DecimalField kField = std::get<DecimalField>(kElement);
      using Shape = FixedDecimalShape<static_cast<std::size_t>(kField.width),
                                      static_cast<std::size_t>(kField.decimals)>;
      renderDecimal(value, Shape{}, line.claim(Shape::width));
    }
  }
}

}  // namespace jkspecies
