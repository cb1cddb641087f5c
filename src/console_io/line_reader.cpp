#include "console_io/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console_io/fatal_diagnostic.h"
#include "console_io/short_copy.h"

namespace jkspecies {

namespace {

// Large reads: a batch file is taken in a few hundred system calls.
constexpr std::size_t kReadSize = std::size_t{1} << 18;
constexpr char kEndOfInput = 0x1A;

}  // namespace

LineReader::LineReader(ByteSource& source, std::string_view inputName)
    : source_(source),
      inputName_(inputName),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadSize)) {}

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
  if (count == 0) ended_ = true;
  return count != 0;
}

void LineReader::append(const char* first, const char* last) {
  if (first == last) return;
  const auto count = static_cast<std::size_t>(last - first);
  const std::size_t kept = std::min(count, kRecordCapacity - line_.length);
  copyShort(first, kept, line_.chars.data() + line_.length);
  line_.length += kept;
  rawLength_ += count;
  endsInCarriageReturn_ = last[-1] == '\r';
}

const InputLine* LineReader::readLine() {
  line_.length = 0;
  rawLength_ = 0;
  endsInCarriageReturn_ = false;
  for (;;) {
    if (position_ == end_ && !refill()) break;
    const char* first = buffer_.get() + position_;
    const char* last = buffer_.get() + end_;
    const auto* newline = static_cast<const char*>(std::memchr(first, '\n', end_ - position_));
    const char* stop = newline != nullptr ? newline : last;
    const auto* marker = static_cast<const char*>(
        std::memchr(first, kEndOfInput, static_cast<std::size_t>(stop - first)));
    if (marker != nullptr) {
      // 0x1A ends the input here; nothing after it is ever read.
      append(first, marker);
      position_ = end_;
      ended_ = true;
      break;
    }
    append(first, stop);
    if (newline != nullptr) {
      position_ = static_cast<std::size_t>(newline + 1 - buffer_.get());
      if (endsInCarriageReturn_) {
        --rawLength_;
        line_.length = std::min(line_.length, rawLength_);
      }
      line_.truncated = rawLength_ > kRecordCapacity;
      ++line_.number;
      return &line_;
    }
    position_ = end_;
  }
  if (rawLength_ == 0) return nullptr;
  line_.truncated = rawLength_ > kRecordCapacity;
  ++line_.number;
  return &line_;
}

bool LineReader::readTitle(Title& title) {
  const InputLine* line = readLine();
  if (line == nullptr) return false;
  const std::size_t kept = std::min(line->length, kTitleLength);
  copyShort(line->chars.data(), kept, title.data());
  fillBlanks(title.data() + kept, kTitleLength - kept);
  return true;
}

}  // namespace jkspecies
