#include "console_io/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Large reads: a batch file is taken in a few hundred system calls.
constexpr std::size_t kReadSize = std::size_t{1} << 18;
constexpr char kEndOfInput = 0x1A;

}  // namespace

LineReader::LineReader(ByteSource& source, std::string_view inputName)
    : source_(source),
      inputName_(inputName),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadSize + kBlockSlack)) {}

bool LineReader::refill() {
  if (ended_) return false;
  std::size_t count = 0;
  try {
    count = source_.read({buffer_.get(), kReadSize});
  } catch (const InputError& error) {
    ended_ = true;
    std::string sentence = "cannot read " + inputName_ + ": " + error.what();
    if (line_.number > 0) sentence += " (after input line " + std::to_string(line_.number) + ")";
    throw FatalDiagnostic("IO-09", sentence);
  }
  position_ = 0;
  end_ = count;
  // The slack after what was read, for findLineFeed's last block.
  std::memset(buffer_.get() + count, 0, kBlockSlack);
  if (count == 0) ended_ = true;
  // One search for 0x1A per read, so that lines need only look for their end.
  const auto* marker = static_cast<const char*>(std::memchr(buffer_.get(), kEndOfInput, count));
  stop_ = marker != nullptr ? static_cast<std::size_t>(marker - buffer_.get()) : count;
  return count != 0;
}

// The rest of the buffer holds no line feed: keep what the line keeps of it in
// carry_, and read on, until a line feed, 0x1A or the end of the input. Out of
// line, so that the usual line's call needs no frame for this one's work.
[[gnu::noinline]] const InputLine* LineReader::readLineAcrossReads() {
  std::size_t rawLength = 0;  // every character, beyond the cut too
  bool lastIsCarriageReturn = false;
  for (;;) {
    const char* const first = buffer_.get() + position_;
    const char* const stop = buffer_.get() + stop_;
    const char* const newline = findLineFeed(first, stop);
    const char* const last = newline != nullptr ? newline : stop;
    const auto count = static_cast<std::size_t>(last - first);
    if (count != 0) {
      if (rawLength < kRecordCapacity) {
        const std::size_t kept = std::min(count, kRecordCapacity - rawLength);
        std::memcpy(carry_.data() + rawLength, first, kept);
      }
      rawLength += count;
      if (rawLength > kLongestLine) [[unlikely]] {
        ended_ = true;
        throw FatalDiagnostic(
            "IO-07", "input line " + std::to_string(line_.number + 1) + " is longer than 1 MiB (" +
                         std::to_string(kLongestLine) + " bytes): is the input a text file?");
      }
      // The carriage return that counts is the last character of the line,
      // which may have come in an earlier read than its line feed.
      lastIsCarriageReturn = last[-1] == '\r';
    }
    if (newline != nullptr) {
      position_ = static_cast<std::size_t>(newline + 1 - buffer_.get());
      return deliver(carry_.data(), rawLength, true, lastIsCarriageReturn);
    }
    position_ = stop_;
    if (stop_ != end_) {
      // 0x1A ends the input here; nothing after it is ever read.
      end_ = stop_;
      ended_ = true;
      break;
    }
    if (!refill()) break;
  }
  if (rawLength == 0) return nullptr;
  return deliver(carry_.data(), rawLength, false, lastIsCarriageReturn);
}

bool LineReader::readTitle(Title& title) {
  const InputLine* line = readLine();
  if (line == nullptr) return false;
  // Blanks first, then the title's characters over them.
  title.fill(' ');
  std::memcpy(title.data(), line->chars, std::min(line->length, kTitleLength));
  return true;
}

}  // namespace jkspecies
