// Input lines from a byte source. A line ends at a line feed; a carriage
// return right before it is dropped; a byte 0x1A ends the input; a line keeps
// its first kRecordCapacity characters and notes whether it had more.
// Output is flushed before every read from the source, so that a prompt is
// out before the program waits for its answer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "console_io/records.h"

namespace jkspecies {

struct InputLine {
  std::array<char, kRecordCapacity> chars;
  std::size_t length = 0;
  bool truncated = false;   // the line had more than kRecordCapacity characters
  std::int64_t number = 0;  // counted from 1 since the start of the input

  std::string_view text() const { return {chars.data(), length}; }
};

class LineReader {
 public:
  // `inputName` names the source in a diagnostic of a failed read. A prompt
  // that must be out before a read is the source's concern (FlushBeforeRead).
  explicit LineReader(ByteSource& source, std::string_view inputName = "standard input");
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next input line, or nullptr when the input has ended; the pointer is
  // valid until the next call. A failure of the source is fatal ("IO-09").
  const InputLine* readLine();

  // Reads one line into `title`, blank-filled or cut to kTitleLength. Returns
  // false, leaving `title` as it was, when the input has ended.
  bool readTitle(Title& title);

  // Number of the last line read, 0 before the first.
  std::int64_t lineNumber() const { return line_.number; }

 private:
  bool refill();
  void append(const char* first, const char* last);

  ByteSource& source_;
  std::string inputName_;
  // Left uninitialized: only what the source delivers is ever read.
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;  // nothing more is taken from the source
  InputLine line_;
  std::size_t rawLength_ = 0;  // characters of the line so far, beyond the cut too
  bool endsInCarriageReturn_ = false;
};

}  // namespace jkspecies
