// Whole output lines to a byte sink: free-form text lines (writeText) and
// fixed-layout lines (writeFields). Every line ends in carriage return and line
// feed. Lines are built in place in a buffer and handed to the sink whole, when
// the buffer has no room for one more line of kRecordCapacity characters and
// whenever flush() is called (before input is awaited, before a diagnostic, at
// the end of the run).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "console_io/byte_stream.h"
#include "console_io/field_layout.h"
#include "console_io/records.h"

namespace jkspecies {

class RecordWriter {
 public:
  explicit RecordWriter(ByteSink& sink);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes `text` unchanged as one line; a text longer than kRecordCapacity
  // becomes several lines of at most that many characters.
  void writeText(std::string_view text);

  // Renders `layout` with `values` (one per value-taking element, in order,
  // of the element's kind) and writes the resulting lines: one per record
  // break, plus the last. A layout or value list that does not fit these
  // rules is a programming error (std::logic_error).
  void writeFields(FieldLayout layout, std::span<const FieldValue> values);

  // Writes `bytes` as they are, for output whose lines end in a line feed
  // alone; the caller hands over whole lines.
  void writeBytes(std::string_view bytes);

  // Hands every buffered line to the sink. Throws OutputError on failure.
  void flush();

 private:
  void writeLine(std::string_view chars);
  // Room for a line of up to kRecordCapacity characters at the buffer's end,
  // flushing the lines before it if need be; endLine(length) adds the line
  // end after its first `length` characters and keeps the line.
  char* startLine();
  void endLine(std::size_t length);

  ByteSink& sink_;
  // Left uninitialized: only the lines built in it are ever handed over.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace jkspecies
