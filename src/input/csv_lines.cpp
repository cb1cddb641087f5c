/*
 * Gives feed() its bytes, masks and delimiter, and words its failures. The bytes still to feed run
 * from position_ to end_ of bytes_, which points at the reader's own buffer or at a chunk lent to
 * it. Masks are kept by block number alone, so whatever puts other bytes under bytes_ once feeding
 * has begun must set maskCount_ to 0. line_ runs on through chunks read or passed, so they must
 * come in input order.
 */
#include "input/csv_lines.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Large reads: a table of several gigabytes is taken in a few thousand calls.
constexpr std::size_t kReadSize = std::size_t{1} << 18;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = 3;
// The sentences name libcsv, whose strict reading this is, as they always
// have.
constexpr const char* kStrictReading =
    " (libcsv: error parsing data while strict checking enabled)";

}  // namespace

CsvLines::CsvLines(ByteSource& source, std::optional<char> delimiter)
    : source_(&source),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadSize)),
      capacity_(kReadSize),
      bytes_(buffer_.get()),
      forcedDelimiter_(delimiter) {}

// Counting as started keeps feed() from calling start(), which would read through a null source_.
// The empty range scans nothing: the call only sets delimiter_ and blankTab_.
CsvLines::CsvLines(char delimiter) : chunk_(true), forcedDelimiter_(delimiter), started_(true) {
  chooseDelimiter(0, 0);
}

bool CsvLines::refill() {
  // A failure handed to resumeWith() waits here until the bytes handed over with it have been fed.
  if (pendingFailure_) std::rethrow_exception(pendingFailure_);
  if (sourceEnded_) return false;
  const std::size_t count = source_->read({buffer_.get(), capacity_});
  bytes_ = buffer_.get();
  position_ = 0;
  end_ = count;
  maskCount_ = 0;
  sourceEnded_ = count == 0;
  return count != 0;
}

void CsvLines::grow(std::size_t capacity) {
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy_n(buffer_.get(), end_, larger.get());
  buffer_ = std::move(larger);
  bytes_ = buffer_.get();
  capacity_ = capacity;
}

// Appends to the buffer where refill() replaces it, so that start() can look ahead without losing
// the header. The masks need no reset, as none are made before start() is done.
bool CsvLines::readMore() {
  if (end_ == capacity_) grow(2 * capacity_);
  const std::size_t count = source_->read({buffer_.get() + end_, capacity_ - end_});
  end_ += count;
  sourceEnded_ = count == 0;
  return count != 0;
}

void CsvLines::start() {
  if (started_) return;
  started_ = true;
  while (end_ < kFirstBytes && readMore()) {
  }
  firstBytes_.assign(buffer_.get(), std::min(end_, kFirstBytes));
  if (end_ >= 2) {
    const auto first = static_cast<unsigned char>(buffer_[0]);
    const auto second = static_cast<unsigned char>(buffer_[1]);
    utf16Mark_ = (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
  }
  if (end_ >= kByteOrderMarkLength &&
      std::memcmp(buffer_.get(), kByteOrderMark, kByteOrderMarkLength) == 0) {
    position_ = kByteOrderMarkLength;
  }
  // The header's first physical line, or its first kDelimiterScan bytes, must
  // be at hand to choose the delimiter. The empty lines before it, which the
  // reading would skip, are dropped here.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t headerStart = kNone;
  std::size_t headerEnd = kNone;
  std::size_t scanned = position_;
  while (headerEnd == kNone) {
    for (; scanned < end_ && headerEnd == kNone; ++scanned) {
      const char c = buffer_[scanned];
      const bool lineEnd = c == '\n' || c == '\r';
      if (headerStart == kNone) {
        // A tab begins the header, unlike a space, since it may be the delimiter after an empty
        // first cell.
        if (!lineEnd && c != ' ') headerStart = scanned;
      } else if (lineEnd || scanned - headerStart == kDelimiterScan) {
        headerEnd = scanned;
      }
    }
    if (headerEnd != kNone) break;
    if (headerStart == kNone) {
      line_ += std::count(buffer_.get() + position_, buffer_.get() + end_, '\n');
      position_ = end_ = scanned = 0;
    }
    if (!readMore()) break;
  }
  if (headerStart == kNone) headerStart = end_;
  if (headerEnd == kNone) headerEnd = end_;
  chooseDelimiter(headerStart, headerEnd);
}

void CsvLines::chooseDelimiter(std::size_t from, std::size_t to) {
  if (forcedDelimiter_) {
    delimiter_ = *forcedDelimiter_;
  } else {
    // Delimiters inside quotes are text: "site, plot";a;b is delimited by
    // semicolons.
    bool quoted = false;
    bool commas = false;
    bool tabs = false;
    bool semicolons = false;
    for (std::size_t at = from; at < to; ++at) {
      const char c = buffer_[at];
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      commas = commas || c == ',';
      tabs = tabs || c == '\t';
      semicolons = semicolons || c == ';';
    }
    // The order of preference decides, not the number found: a;b;c,d is delimited by its one
    // comma.
    delimiter_ = commas ? ',' : tabs ? '\t' : semicolons ? ';' : ',';
  }
  blankTab_ = delimiter_ == '\t' ? ' ' : '\t';
}

void CsvLines::noteLastFed() {
  if (position_ != 0) lastByteLine_ = line_ - (bytes_[position_ - 1] == '\n' ? 1 : 0);
}

void CsvLines::makeMasks(std::size_t block) {
  const std::size_t from = block * kBlockBytes;
  const std::size_t whole = std::min((end_ - from) / kBlockBytes, kMaskBlocks);
  blockMasks(bytes_ + from, whole, delimiter_, blankTab_, masks_);
  maskFirst_ = block;
  maskCount_ = whole;
  const std::size_t rest = end_ - from - whole * kBlockBytes;
  // The bytes after the last whole block get masks of their own where a slot is left: 150 bytes
  // make 2 whole blocks and a tail of 22.
  if (whole < kMaskBlocks && rest != 0) {
    masks_[maskCount_++] =
        blockMasksOfTail(bytes_ + from + whole * kBlockBytes, rest, delimiter_, blankTab_);
  }
}

std::string_view CsvLines::trimmed(const char* text, std::size_t size) const {
  while (size != 0 && isBlank(*text)) {
    ++text;
    --size;
  }
  // What libcsv would hold of the cell by now: from its first byte that is
  // no blank, blanks at its end included.
  if (size > kMaxCellLength) failTooLong();
  while (size != 0 && isBlank(text[size - 1])) --size;
  return {text, size};
}

// Called once the cell holds more than the bound. A quote that proves to be doubled brings the
// state back to kFieldBegun with the size unchanged, and the next check then fails.
void CsvLines::checkHeldPastBound() const {
  // A quoted cell of kMaxCellLength bytes, and its closing quote: whole.
  if (cell_.size() == kMaxCellLength + 1 && quoted_ && state_ == State::kMightHaveEnded &&
      spaces_ == 0) {
    return;
  }
  failTooLong();
}

void CsvLines::failTooLong() const {
  throw FatalDiagnostic("TB-02", "cell longer than " + std::to_string(kMaxCellLength) +
                                     " bytes (is a quote not closed?)" + onInputLine(line_));
}

void CsvLines::failQuote() const {
  throw FatalDiagnostic("TB-02",
                        std::string("quote out of place") + kStrictReading + onInputLine(line_));
}

// finish() has set line_ back to the last byte's line, so the message names where the input ends,
// not where the quote opened.
void CsvLines::failUnclosedQuote() const {
  throw FatalDiagnostic("TB-02", std::string("quoted cell not closed at the end of the input") +
                                     kStrictReading + onInputLine(line_));
}

std::span<const char> CsvLines::takeBuffered() {
  noteLastFed();
  const std::span<const char> rest(bytes_ + position_, end_ - position_);
  position_ = end_;
  return rest;
}

void CsvLines::readChunk(std::span<const char> bytes) {
  bytes_ = bytes.data();
  position_ = 0;
  end_ = bytes.size();
  maskCount_ = 0;
  chunk_ = true;
}

void CsvLines::passChunk(std::span<const char> bytes, std::int64_t lineFeeds) {
  line_ += lineFeeds;
  if (!bytes.empty()) lastByteLine_ = line_ - (bytes.back() == '\n' ? 1 : 0);
}

void CsvLines::resumeWith(std::span<const char> bytes, bool ended, std::exception_ptr failure) {
  // `bytes` may lie in buffer_ itself, as takeBuffered() gives them: hence the memmove below. Such
  // bytes fit capacity_, so the buffer is not replaced under them.
  if (capacity_ < bytes.size()) {
    buffer_ = std::make_unique_for_overwrite<char[]>(bytes.size());
    capacity_ = bytes.size();
  }
  if (!bytes.empty()) std::memmove(buffer_.get(), bytes.data(), bytes.size());
  bytes_ = buffer_.get();
  position_ = 0;
  end_ = bytes.size();
  maskCount_ = 0;
  chunk_ = false;
  sourceEnded_ = ended;
  pendingFailure_ = std::move(failure);
}

}  // namespace jkspecies
