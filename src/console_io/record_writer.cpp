#include "console_io/record_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "console_io/field_rendering.h"
#include "console_io/short_copy.h"

namespace jkspecies {

namespace {

// Large enough that the sink sees few, large writes.
constexpr std::size_t kBufferSize = std::size_t{1} << 18;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void failLayout(const char* what) { throw std::logic_error(what); }

// The line being built by writeFields, in place in the output buffer: blank
// until written, with a current column and a length that only literals and
// fields extend. Requires kRecordCapacity characters of room at `chars`.
class LineInProgress {
 public:
  explicit LineInProgress(char* chars) : chars_(chars) {}
  std::size_t length() const { return length_; }
  void skip(int count) { column_ += static_cast<std::size_t>(count); }

  // The next `width` columns for a literal or field to write into.
  std::span<char> claim(std::size_t width) {
    if (column_ + width > kRecordCapacity) [[unlikely]] {
      failLayout("a layout element passes the end of the line");
    }
    // Positions [0, length_) hold what was written; columns skipped over since
    // then must hold blanks.
    if (length_ < column_) fillBlanks(chars_ + length_, column_ - length_);
    std::span<char> field(chars_ + column_, width);
    column_ += width;
    length_ = std::max(length_, column_);
    return field;
  }

 private:
  char* chars_;
  std::size_t column_ = 0;
  std::size_t length_ = 0;
};

// Hands out the values of a layout in order, checking their kinds.
class ValueCursor {
 public:
  explicit ValueCursor(std::span<const FieldValue> values) : values_(values) {}

  template <typename T>
  T next() {
    if (index_ >= values_.size()) [[unlikely]] {
      failLayout("a layout has more fields than values");
    }
    const T* value = std::get_if<T>(&values_[index_++]);
    if (value == nullptr) [[unlikely]] {
      failLayout("a field value is of the wrong kind");
    }
    return *value;
  }
  bool exhausted() const { return index_ == values_.size(); }

 private:
  std::span<const FieldValue> values_;
  std::size_t index_ = 0;
};

void writeTextField(std::string_view text, int width, LineInProgress& line) {
  const std::size_t fieldWidth = width == 0 ? text.size() : static_cast<std::size_t>(width);
  std::span<char> field = line.claim(fieldWidth);
  if (fieldWidth > text.size()) {
    const std::size_t pad = fieldWidth - text.size();
    fillBlanks(field.data(), pad);
    copyShort(text.data(), text.size(), field.data() + pad);
  } else {
    copyShort(text.data(), fieldWidth, field.data());
  }
}

[[noreturn]] void failCount(const char* element) {
  throw std::logic_error(std::string(element) + " needs a count of at least 1");
}

void requirePositive(int count, const char* element) {
  if (count < 1) [[unlikely]] {
    failCount(element);
  }
}

}  // namespace

RecordWriter::RecordWriter(ByteSink& sink)
    : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void RecordWriter::writeText(std::string_view text) {
  do {
    const std::string_view piece = text.substr(0, kRecordCapacity);
    writeLine(piece);
    text.remove_prefix(piece.size());
  } while (!text.empty());
}

void RecordWriter::writeFields(FieldLayout layout, std::span<const FieldValue> values) {
  LineInProgress line(startLine());
  ValueCursor cursor(values);
  for (const LayoutElement& element : layout) {
    std::visit(
        [&](const auto& e) {
          using Element = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<Element, Literal>) {
            std::span<char> field = line.claim(e.text.size());
            copyShort(e.text.data(), e.text.size(), field.data());
          } else if constexpr (std::is_same_v<Element, Skip>) {
            requirePositive(e.count, "a skip");
            line.skip(e.count);
          } else if constexpr (std::is_same_v<Element, TextField>) {
            writeTextField(cursor.next<std::string_view>(), e.width, line);
          } else if constexpr (std::is_same_v<Element, IntegerField>) {
            renderInteger(cursor.next<std::int32_t>(), e.minimumDigits,
                          line.claim(static_cast<std::size_t>(e.width)));
          } else if constexpr (std::is_same_v<Element, DecimalField>) {
            if (e.decimals < 0 || e.decimals > 22) [[unlikely]] {
              failLayout("a decimal field needs 0 to 22 decimals");
            }
            renderDecimal(cursor.next<double>(), e.decimals,
                          line.claim(static_cast<std::size_t>(e.width)));
          } else {
            static_assert(std::is_same_v<Element, RecordBreak>);
            requirePositive(e.count, "a record break");
            for (int i = 0; i < e.count; ++i) {
              endLine(line.length());
              line = LineInProgress(startLine());
            }
          }
        },
        element);
  }
  if (!cursor.exhausted()) [[unlikely]] {
    failLayout("a layout has fewer fields than values");
  }
  endLine(line.length());
}

void RecordWriter::writeLine(std::string_view chars) {
  char* out = startLine();
  copyShort(chars.data(), chars.size(), out);
  endLine(chars.size());
}

void RecordWriter::writeBytes(std::string_view bytes) {
  if (kBufferSize - used_ < bytes.size()) flush();
  if (bytes.size() > kBufferSize) {
    sink_.write(bytes);
    return;
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

char* RecordWriter::startLine() {
  if (kBufferSize - used_ < kRecordCapacity + kLineEnd.size()) flush();
  return buffer_.get() + used_;
}

void RecordWriter::endLine(std::size_t length) {
  char* end = buffer_.get() + used_ + length;
  std::memcpy(end, kLineEnd.data(), kLineEnd.size());
  used_ += length + kLineEnd.size();
}

void RecordWriter::flush() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  // Whatever happens in the sink, these lines are not offered again.
  used_ = 0;
  sink_.write({buffer_.get(), count});
}

}  // namespace jkspecies
