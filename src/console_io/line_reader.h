// Input lines from a byte source, handed out in place: a line that lies whole
// in the read buffer is a view into it, and only one that straddles two reads
// is copied, as far as it is kept. A line ends at a line feed; a carriage
// return right before the line feed belongs to the line end, not the line; a
// byte 0x1A ends the input; a line keeps its first kRecordCapacity characters
// and notes whether it had more. A line of more than kLongestLine bytes is no
// line of text (a binary file, /dev/zero): it ends the run.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "console_io/records.h"

namespace jkspecies {

struct InputLine {
  const char* chars = nullptr;  // the first of `length` characters
  std::size_t length = 0;       // at most kRecordCapacity
  bool truncated = false;       // the line had more than kRecordCapacity characters
  std::int64_t number = 0;      // counted from 1 since the start of the input

  std::string_view text() const { return {chars, length}; }
};

class LineReader {
 public:
  // The longest line read to its end: beyond it the input is taken for no
  // text ("IO-07").
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

  // `inputName` names the source in a diagnostic of a failed read. A prompt
  // that must be out before a read is the source's concern (FlushBeforeRead).
  explicit LineReader(ByteSource& source, std::string_view inputName = "standard input");
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next input line, or nullptr when the input has ended; the line and
  // its characters are valid until the next call. A failure of the source is
  // fatal ("IO-09"), and so is a line longer than kLongestLine ("IO-07").
  const InputLine* readLine();

  // Reads one line into `title`, blank-filled or cut to kTitleLength. Returns
  // false, leaving `title` as it was, when the input has ended.
  bool readTitle(Title& title);

  // Number of the last line read, 0 before the first.
  std::int64_t lineNumber() const { return line_.number; }

  // The last line read, as readLine() gave it: its characters are valid
  // until the next call, and none before the first.
  const InputLine& lastLine() const { return line_; }

 private:
  const InputLine* readLineAcrossReads();
  bool refill();
  const InputLine* deliver(const char* chars, std::size_t rawLength, bool endsWithLineFeed,
                           bool lastIsCarriageReturn);

  ByteSource& source_;
  std::string inputName_;
  // Left uninitialized: only what the source delivers is ever read, and the
  // kBlockSlack bytes after it, which refill() sets.
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;  // the next byte of the buffer to hand out
  std::size_t end_ = 0;       // the end of what the source delivered
  std::size_t stop_ = 0;      // end_, or an earlier 0x1A where the input ends
  bool ended_ = false;        // nothing more is taken from the source
  InputLine line_;
  // The kept start of a line that straddles reads.
  std::array<char, kRecordCapacity> carry_;
};

// The first line feed from `first` on, before `stop`, or nullptr; inline, a
// word of 8 bytes at a time: a line is a few dozen characters, fewer than a
// call to memchr costs. A word may run on past `stop`, into what the buffer
// holds beyond: what the source delivered, or the kBlockSlack bytes after it,
// which the reader sets. A line feed there is not taken.
inline constexpr std::size_t kBlockSlack = sizeof(std::uint64_t);
inline const char* findLineFeed(const char* first, const char* stop) {
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FU;
  constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0AU;
  for (const char* word = first; word < stop; word += kBlockSlack) {
    std::uint64_t bytes;
    std::memcpy(&bytes, word, sizeof bytes);
    const std::uint64_t zeroIfLineFeed = bytes ^ kLineFeeds;
    // The high bit of each byte that is zero, and of no other: no carry
    // crosses a byte, so the first such bit is the first line feed whichever
    // the byte order.
    const std::uint64_t hits = ~(((zeroIfLineFeed & kLows) + kLows) | zeroIfLineFeed | kLows);
    if (hits != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(hits)
                                                                 : std::countl_zero(hits);
      const char* const found = word + bit / 8;
      return found < stop ? found : nullptr;
    }
  }
  return nullptr;
}

// The usual line, inline: the readers call for one on every line.

// The line's characters are `rawLength` bytes from `chars`. A carriage return
// right before the line feed is the line end's, not the line's: "AB\r\n" is
// "AB". Any other carriage return is text, one before another ("AB\r\r\n" is
// "AB\r"), one alone inside a line, and one at the end of the input or before
// 0x1A, where no line feed follows it. The cut at kRecordCapacity comes after
// that, so that a line of exactly kRecordCapacity characters and "\r\n" is
// whole.
inline const InputLine* LineReader::deliver(const char* chars, std::size_t rawLength,
                                            bool endsWithLineFeed, bool lastIsCarriageReturn) {
  if (endsWithLineFeed && lastIsCarriageReturn) --rawLength;
  line_.chars = chars;
  line_.length = std::min(rawLength, kRecordCapacity);
  line_.truncated = rawLength > kRecordCapacity;
  ++line_.number;
  return &line_;
}

inline const InputLine* LineReader::readLine() {
  const char* const first = buffer_.get() + position_;
  const char* const newline = findLineFeed(first, buffer_.get() + stop_);
  if (newline == nullptr) return readLineAcrossReads();
  // The usual line: whole in the buffer, handed out where it lies.
  position_ += static_cast<std::size_t>(newline - first) + 1;
  const auto rawLength = static_cast<std::size_t>(newline - first);
  return deliver(first, rawLength, true, rawLength != 0 && newline[-1] == '\r');
}

}  // namespace jkspecies
