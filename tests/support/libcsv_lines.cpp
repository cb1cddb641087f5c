#include "support/libcsv_lines.h"

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// Large reads: a table of several gigabytes is taken in a few thousand calls.
constexpr std::size_t kReadSize = std::size_t{1} << 18;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkLength = 3;
// libcsv keeps a whole cell in memory: a quote never closed would have it take
// in the rest of the input, hence LibcsvLines::kMaxCellLength. What it holds of a
// quoted cell includes the closing quote, in its state "field might have
// ended" (3 in every libcsv 3.x), until the cell ends.
constexpr int kFieldMightHaveEnded = 3;
constexpr std::size_t kCellBlockSize = std::size_t{1} << 16;

// With tabs as delimiters only a space is a blank around a cell; libcsv's
// default takes tabs too.
int isSpace(unsigned char c) { return c == ' '; }

std::size_t find(const char* buffer, std::size_t from, std::size_t to, char byte) {
  const void* found = std::memchr(buffer + from, byte, to - from);
  return found == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(found) - buffer);
}

std::string libcsvError(int error) { return std::string(" (libcsv: ") + csv_strerror(error) + ")"; }

}  // namespace

LibcsvLines::LibcsvLines(ByteSource& source, std::optional<char> delimiter)
    : source_(source),
      parser_(std::make_unique<csv_parser>()),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadSize)),
      capacity_(kReadSize),
      forcedDelimiter_(delimiter) {
  if (csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  // libcsv grows its cell buffer by this much at a time: by its default, 128
  // bytes, a long cell would cost thousands of reallocations.
  csv_set_blk_size(parser_.get(), kCellBlockSize);
}

LibcsvLines::~LibcsvLines() { csv_free(parser_.get()); }

bool LibcsvLines::refill() {
  if (sourceEnded_) return false;
  const std::size_t count = source_.read({buffer_.get(), capacity_});
  position_ = 0;
  end_ = count;
  sourceEnded_ = count == 0;
  findLineEnds();
  return count != 0;
}

void LibcsvLines::grow() {
  auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity_);
  std::copy_n(buffer_.get(), end_, larger.get());
  buffer_ = std::move(larger);
  capacity_ *= 2;
}

void LibcsvLines::findLineEnds() {
  nextLineFeed_ = find(buffer_.get(), position_, end_, '\n');
  nextCarriageReturn_ = find(buffer_.get(), position_, end_, '\r');
}

void LibcsvLines::findPassedLineEnds() {
  // Each kind is searched for once per stretch of the buffer without it: a
  // file without CR costs one search for CR per read.
  if (nextLineFeed_ < position_) nextLineFeed_ = find(buffer_.get(), position_, end_, '\n');
  if (nextCarriageReturn_ < position_) {
    nextCarriageReturn_ = find(buffer_.get(), position_, end_, '\r');
  }
}

bool LibcsvLines::readMore() {
  if (end_ == capacity_) grow();
  const std::size_t count = source_.read({buffer_.get() + end_, capacity_ - end_});
  end_ += count;
  sourceEnded_ = count == 0;
  return count != 0;
}

void LibcsvLines::start() {
  if (started_) return;
  started_ = true;
  while (end_ < kByteOrderMarkLength && readMore()) {
  }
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
  // be at hand to choose the delimiter. The empty lines before it, which
  // libcsv would skip, are dropped here.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t headerStart = kNone;
  std::size_t headerEnd = kNone;
  std::size_t scanned = position_;
  while (headerEnd == kNone) {
    for (; scanned < end_ && headerEnd == kNone; ++scanned) {
      const char c = buffer_[scanned];
      const bool lineEnd = c == '\n' || c == '\r';
      if (headerStart == kNone) {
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
  findLineEnds();
}

void LibcsvLines::chooseDelimiter(std::size_t from, std::size_t to) {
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
    delimiter_ = commas ? ',' : tabs ? '\t' : semicolons ? ';' : ',';
  }
  csv_set_delim(parser_.get(), static_cast<unsigned char>(delimiter_));
  if (delimiter_ == '\t') csv_set_space_func(parser_.get(), isSpace);
}

void LibcsvLines::parse(const char* bytes, std::size_t length, CellCallback cell, RowCallback row,
                        void* context) {
  lastByteLine_ = line_;
  const std::size_t parsed = csv_parse(parser_.get(), bytes, length, cell, row, context);
  if (parsed != length) failParse("quote out of place");
  checkCellLength();
}

void LibcsvLines::checkCellLength() const {
  const std::size_t held = parser_->entry_pos;
  if (held <= kMaxCellLength) return;
  // A quoted cell of kMaxCellLength bytes, and its closing quote: whole.
  if (held == kMaxCellLength + 1 && parser_->quoted != 0 &&
      parser_->pstate == kFieldMightHaveEnded && parser_->spaces == 0) {
    return;
  }
  throw FatalDiagnostic("TB-02", "cell longer than " + std::to_string(kMaxCellLength) +
                                     " bytes (is a quote not closed?)" + onInputLine(line_));
}

void LibcsvLines::failParse(const char* where) const {
  const int error = csv_error(parser_.get());
  if (error == CSV_ENOMEM) throw std::bad_alloc();
  const std::string what = error == CSV_EPARSE ? where : "the table cannot be parsed";
  throw FatalDiagnostic("TB-02", what + libcsvError(error) + onInputLine(line_));
}

void LibcsvLines::finish(CellCallback cell, RowCallback row, void* context) {
  finished_ = true;
  line_ = lastByteLine_;
  if (csv_fini(parser_.get(), cell, row, context) != 0) {
    failParse("quoted cell not closed at the end of the input");
  }
}

bool LibcsvLines::feed(CellCallback cell, RowCallback row, void* context) {
  if (finished_) return false;
  if (!started_) start();
  for (;;) {
    if (position_ == end_ && !refill()) {
      finish(cell, row, context);
      return false;
    }
    const std::size_t lineEnd = std::min(nextLineFeed_, nextCarriageReturn_);
    const std::size_t pieceEnd = lineEnd == end_ ? end_ : lineEnd + 1;
    // Each byte adds at most one to the cell libcsv holds: cut so, a piece can
    // take a cell past kMaxCellLength only with its last byte, where parse()
    // sees it, whatever the reads. A whole quoted cell of kMaxCellLength
    // bytes holds one more, its closing quote: then one byte at a time.
    const std::size_t held = parser_->entry_pos;
    const std::size_t room = held > kMaxCellLength ? 1 : kMaxCellLength + 1 - held;
    const std::size_t stop = std::min(pieceEnd, position_ + room);
    parse(buffer_.get() + position_, stop - position_, cell, row, context);
    position_ = stop;
    if (stop != pieceEnd || lineEnd == end_) continue;
    if (buffer_[lineEnd] == '\n') ++line_;
    findPassedLineEnds();
    return true;
  }
}

}  // namespace jkspecies
