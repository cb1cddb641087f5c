// The bytes of a table read as cells and row ends, each with the physical
// line it ends on. A UTF-8 byte-order mark before the header is skipped.
// Unless the caller forces one, the delimiter is chosen from the header's
// first physical line, at most its first kDelimiterScan bytes: a comma if it
// holds one outside quotes, else a tab, else a semicolon, and a comma when it
// holds none of them. Cells may be quoted as RFC 4180 has it, read strictly
// as libcsv's strict mode reads them (a quote inside an unquoted cell, or
// anything but blanks, the delimiter or a line end after a closing quote, is
// out of place); blanks around an unquoted cell are dropped, and so are
// those after a closing quote (only spaces are blanks when tabs delimit);
// rows end at CR or LF, and rows of blanks alone are skipped. Every buffer is
// bounded: the read buffer by kDelimiterScan and the reads, the cell held by
// kMaxCellLength.
//
// The bytes are taken 64 at a time (csv_structure.h): between the
// delimiters and line ends that the masks show, a cell without quotes is
// handed on in place; a quoted one, and one that a read cuts, are read byte
// by byte into a cell of their own, as libcsv holds every cell (its closing
// quote and the blanks after it included, until the cell ends).
//
// A reader made without a source reads the chunks of whole rows it is given
// (readChunk), as the threads of the table reader do; a reader of a source
// can hand the bytes it has read on (takeBuffered), be told of the chunks read
// elsewhere (passChunk), read some itself, and go on with the rest
// (resumeWith).
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "input/csv_structure.h"
#include "input/growing_array.h"

namespace jkspecies {

// Runs of cells in place, each ended by the delimiter, none quoted, none
// holding a blank or a line end, each the text it is:
// `rows.plainCells(start, ends, digitsOnly)`: cell i runs from
// start + ends[i - 1] + 1 (the first from start) to start + ends[i], and
// holds digits alone where `digitsOnly`;
// `rows.digitCells(digits, count, nonzero)`: `count` cells of one digit
// each, digits[0], digits[2], ..., digits[2 * count - 2], bit 2 i of
// `nonzero` set where cell i is not 0 (the odd bits clear);
// `rows.sparseDigitCells(text, count, others)`: `count` cells of digits
// alone, each a lone 0 but those listed in `others`, which takes them only
// where nothing but their counts matters (it returns whether it did; else
// they come again as plain cells).
struct DigitCell {
  std::uint32_t index;  // in the run
  std::uint32_t from;   // its text: from text + from ...
  std::uint32_t to;     // ... to text + to
};

template <class Rows>
concept TakesRuns = requires(Rows& rows, const char* text, std::span<const std::uint32_t> ends,
                             std::size_t count, std::span<const DigitCell> others) {
  rows.plainCells(text, ends, true);
  rows.digitCells(text, count, std::uint64_t{0});
  { rows.sparseDigitCells(text, count, others) } -> std::same_as<bool>;
};

class CsvLines {
 public:
  // The most bytes of a cell's content (a quoted cell's quotes not counted).
  static constexpr std::size_t kMaxCellLength = std::size_t{1} << 20;
  // The most bytes of the header's first line that choose the delimiter.
  static constexpr std::size_t kDelimiterScan = std::size_t{1} << 20;

  // Reads `source`; `delimiter`, when given, is ',', '\t' or ';'.
  explicit CsvLines(ByteSource& source, std::optional<char> delimiter = std::nullopt);
  // Reads the chunks that readChunk() gives, delimited by `delimiter`, their
  // lines counted from 1.
  explicit CsvLines(char delimiter);
  CsvLines(const CsvLines&) = delete;
  CsvLines& operator=(const CsvLines&) = delete;

  // Hands the input to `rows`: `rows.cell(std::string_view text)` for each
  // cell, `rows.rowEnd()` (which returns whether to go on) for each row end,
  // while lineNumber() is the line the cell or row ends on. Rows that take
  // runs (TakesRuns below) get the usual cells many at a time instead. Returns true
  // after a row end where rows.rowEnd() returned false. At the end of the
  // input, finishes (calling back for a last row without a line end) and
  // returns false, as every later call does, calling nothing; at the end of a
  // chunk, returns false. A misplaced quote, a quoted cell not closed at the
  // end, or a cell longer than kMaxCellLength throws FatalDiagnostic "TB-02";
  // a failure of the source throws its InputError. What `rows` throws goes
  // through; the reader is not used after a failure.
  template <class Rows>
  bool feed(Rows& rows);

  // Reads up to the header's first line end (at most kDelimiterScan bytes of
  // it) and chooses the delimiter; feed() does it first if need be.
  void start();

  // The delimiter in use; after start().
  char delimiter() const { return delimiter_; }

  // Whether the input began with a UTF-16 byte-order mark; after start().
  bool beganWithUtf16Mark() const { return utf16Mark_; }
  // The input's first kFirstBytes bytes (all of a shorter input), byte-order
  // mark included, for a guess at what file it is; after start().
  static constexpr std::size_t kFirstBytes = 8;
  std::string_view firstBytes() const { return firstBytes_; }

  // The physical line the bytes being read are on, counted from 1 (a quoted
  // cell's line ends count too); after the end, the last line of the input.
  std::int64_t lineNumber() const { return line_; }

  // Whether the reader stands between rows, no cell begun.
  bool atRowStart() const { return state_ == State::kRowNotBegun; }

  // The bytes read from the source and not yet fed, which are no longer this
  // reader's (they stay valid until it next reads); at a row start.
  std::span<const char> takeBuffered();
  // Whether the source has ended.
  bool sourceEnded() const { return sourceEnded_; }

  // The next bytes to feed: `bytes`, read in place, which must outlive them.
  void readChunk(std::span<const char> bytes);
  // `bytes`, a chunk of whole rows that holds `lineFeeds` LF, were read
  // elsewhere: the line count goes on after them.
  void passChunk(std::span<const char> bytes, std::int64_t lineFeeds);
  // Goes on reading the source after `bytes` (copied), the source having
  // ended already where `ended`, or failed with `failure`, which the read
  // after `bytes` then throws.
  void resumeWith(std::span<const char> bytes, bool ended, std::exception_ptr failure);

 private:
  // libcsv's states of a row, in its order.
  enum class State : std::uint8_t { kRowNotBegun, kFieldNotBegun, kFieldBegun, kMightHaveEnded };
  enum class Step : std::uint8_t { kStopped, kFieldStart, kSlowField, kEnd };
  // Masks made per pass: 16 KiB of bytes, 8 KiB of masks.
  static constexpr std::size_t kMaskBlocks = 256;
  // The longest stretch of a run without a delimiter: past it, the cell is
  // left to the bound of kMaxCellLength.
  static constexpr std::size_t kLongestRunCell = 4096;

  bool refill();
  bool readMore();
  void grow(std::size_t capacity);
  void chooseDelimiter(std::size_t from, std::size_t to);
  void noteLastFed();
  // The masks of `block`, the next block's at hand too (masksAfter()).
  const BlockMasks& masksOf(std::size_t block) {
    const std::size_t index = block - maskFirst_;
    if (index >= maskCount_ || (index + 1 == maskCount_ && (block + 1) * kBlockBytes < end_)) {
      makeMasks(block);
    }
    return masks_[block - maskFirst_];
  }
  // The masks of the block after `block`, after masksOf(block): none past
  // the bytes.
  BlockMasks masksAfter(std::size_t block) const {
    const std::size_t index = block + 1 - maskFirst_;
    return index < maskCount_ ? masks_[index] : BlockMasks{0, 0, 0, 0, 0};
  }
  void makeMasks(std::size_t block);

  bool isBlank(char c) const { return c == ' ' || c == blankTab_; }
  // A cell of `size` bytes at `text` between structure bytes, blanks or a
  // length past the bound at its ends: the text handed on.
  std::string_view trimmed(const char* text, std::size_t size) const;
  void hold(char c) { cell_.push_back(c); }
  void checkHeld() const {
    if (cell_.size() > kMaxCellLength) checkHeldPastBound();
  }
  void checkHeldPastBound() const;
  [[noreturn]] void failTooLong() const;
  [[noreturn]] void failQuote() const;
  [[noreturn]] void failUnclosedQuote() const;

  template <class Rows>
  Step fastFields(Rows& rows);
  template <class Rows>
  std::size_t plainRun(Rows& rows, std::size_t start, State& state);
  template <class Rows>
  bool sparseRun(Rows& rows, std::size_t start, std::size_t block, const BlockMasks& masks,
                 std::uint64_t delimiters);
  template <class Rows>
  Step slowBytes(Rows& rows);
  template <class Rows>
  void submitCell(Rows& rows);
  template <class Rows>
  void finish(Rows& rows);

  ByteSource* source_ = nullptr;
  // Left uninitialized: only what the source delivers is ever read.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  // The bytes being fed: the buffer's, or a chunk's.
  const char* bytes_ = nullptr;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool chunk_ = false;
  std::exception_ptr pendingFailure_;
  // The masks of blocks maskFirst_ .. maskFirst_ + maskCount_ - 1 of bytes_.
  BlockMasks masks_[kMaskBlocks];
  std::size_t maskFirst_ = 0;
  std::size_t maskCount_ = 0;
  std::optional<char> forcedDelimiter_;
  char delimiter_ = ',';
  // A tab where tabs are blanks, else a space again.
  char blankTab_ = '\t';
  bool utf16Mark_ = false;
  std::string firstBytes_;
  bool started_ = false;
  bool sourceEnded_ = false;
  bool finished_ = false;
  // The row as libcsv keeps it: its state, whether the cell is quoted, the
  // blanks held at its end, and the cell held byte by byte.
  State state_ = State::kRowNotBegun;
  bool quoted_ = false;
  std::size_t spaces_ = 0;
  GrowingArray<char> cell_;
  std::int64_t line_ = 1;
  std::int64_t lastByteLine_ = 1;  // the line of the last byte fed
};

template <class Rows>
bool CsvLines::feed(Rows& rows) {
  if (finished_) return false;
  if (!started_) start();
  for (;;) {
    if (position_ == end_) {
      noteLastFed();
      if (chunk_) return false;
      if (!refill()) {
        finish(rows);
        return false;
      }
    }
    if (state_ <= State::kFieldNotBegun) {
      const Step step = fastFields(rows);
      if (step == Step::kStopped) return true;
      if (step == Step::kEnd && position_ == end_) continue;
    }
    if (slowBytes(rows) == Step::kStopped) return true;
  }
}

// The usual cells: from a field's start, every field that ends within the
// bytes at hand and holds no quote, in place: runs of plain cells where the
// rows take them, and one field at a time up to the next quote or line end
// (and past blanks) between them.
template <class Rows>
CsvLines::Step CsvLines::fastFields(Rows& rows) {
  std::size_t fieldStart = position_;
  State state = state_;
  for (;;) {
    if constexpr (TakesRuns<Rows>) fieldStart = plainRun(rows, fieldStart, state);
    std::size_t block = fieldStart / kBlockBytes;
    if (block * kBlockBytes >= end_) {
      position_ = fieldStart;
      state_ = state;
      return Step::kEnd;
    }
    const BlockMasks* masks = &masksOf(block);
    std::uint64_t bits =
        (masks->delimiters | masks->breaks) & (~std::uint64_t{0} << (fieldStart % kBlockBytes));
    while (bits == 0) {
      if (++block * kBlockBytes >= end_) {
        position_ = fieldStart;
        state_ = state;
        return Step::kEnd;
      }
      masks = &masksOf(block);
      bits = masks->delimiters | masks->breaks;
    }
    const std::size_t at = block * kBlockBytes + static_cast<std::size_t>(std::countr_zero(bits));
    const char c = bytes_[at];
    if (c == '"') {
      // Quoted, or a quote out of place: libcsv's way, byte by byte.
      position_ = fieldStart;
      state_ = state;
      return Step::kSlowField;
    }
    const char* text = bytes_ + fieldStart;
    const std::size_t size = at - fieldStart;
    // Blanks and control bytes lie at or below a space; digits and letters
    // above it.
    const std::string_view cell =
        size != 0 && (static_cast<unsigned char>(text[0]) <= ' ' ||
                      static_cast<unsigned char>(text[size - 1]) <= ' ' || size > kMaxCellLength)
            ? trimmed(text, size)
            : std::string_view(text, size);
    fieldStart = at + 1;
    if (c == delimiter_) {
      state = State::kFieldNotBegun;
      rows.cell(cell);
      continue;
    }
    // A line end: the row's end, or a line of blanks alone.
    if (state != State::kRowNotBegun || !cell.empty()) {
      rows.cell(cell);
      state = State::kRowNotBegun;
      const bool goOn = rows.rowEnd();
      if (c == '\n') ++line_;
      if (!goOn) {
        position_ = fieldStart;
        state_ = state;
        return Step::kStopped;
      }
      continue;
    }
    if (c == '\n') ++line_;
  }
}

// From a field's start, the cells that end at a delimiter before the next
// break or blank, handed to `rows` a block at a time: 32 cells of one digit
// where the 64 bytes from a cell's start are digits and delimiters by turns,
// the usual row of a presence table. Returns where the run ends, at a field's
// start.
template <class Rows>
std::size_t CsvLines::plainRun(Rows& rows, std::size_t start, State& state) {
  // Delimiters at the odd bytes of a window, digits at the even ones.
  constexpr std::uint64_t kOdd = 0xAAAAAAAAAAAAAAAAu;
  constexpr std::uint64_t kEven = 0x5555555555555555u;
  std::uint32_t ends[kBlockBytes];
  std::size_t block = start / kBlockBytes;
  // Where the cell begun lies partly in blocks before: whether that part is
  // digits alone.
  bool digitsBefore = true;
  for (;;) {
    if (block * kBlockBytes >= end_) return start;
    if (start + kBlockBytes <= end_) {
      // The window of 64 bytes from the cell's start.
      const std::size_t first = start / kBlockBytes;
      const std::size_t shift = start % kBlockBytes;
      const BlockMasks& here = masksOf(first);
      std::uint64_t delimiters = here.delimiters;
      std::uint64_t digits = here.digits;
      std::uint64_t zeros = here.zeros;
      if (shift != 0) {
        const BlockMasks next = masksAfter(first);
        delimiters = (delimiters >> shift) | (next.delimiters << (kBlockBytes - shift));
        digits = (digits >> shift) | (next.digits << (kBlockBytes - shift));
        zeros = (zeros >> shift) | (next.zeros << (kBlockBytes - shift));
      }
      if (delimiters == kOdd && digits == kEven) {
        rows.digitCells(bytes_ + start, kBlockBytes / 2, kEven & ~zeros);
        state = State::kFieldNotBegun;
        start += kBlockBytes;
        block = start / kBlockBytes;
        continue;
      }
    }
    // The cells that end in this block, up to its first break or blank.
    const BlockMasks& masks = masksOf(block);
    const std::size_t blockStart = block * kBlockBytes;
    const std::uint64_t from =
        start > blockStart ? ~std::uint64_t{0} << (start % kBlockBytes) : ~std::uint64_t{0};
    std::uint64_t delimiters = masks.delimiters & from;
    const std::uint64_t stops = (masks.breaks | masks.blanks) & from;
    if (stops != 0) delimiters &= (stops & (~stops + 1)) - 1;
    if (delimiters != 0) {
      const std::uint64_t upToLast =
          ~std::uint64_t{0} >> static_cast<unsigned>(std::countl_zero(delimiters));
      const bool digitsOnly = (start >= blockStart || digitsBefore) &&
                              (from & upToLast & ~(masks.digits | masks.delimiters)) == 0;
      if (digitsOnly && sparseRun(rows, start, block, masks, delimiters)) {
        state = State::kFieldNotBegun;
        start = blockStart + kBlockBytes - static_cast<std::size_t>(std::countl_zero(delimiters));
        if (stops != 0 || blockStart + kBlockBytes - start > kLongestRunCell) return start;
        digitsBefore = (~std::uint64_t{0} << (start % kBlockBytes) & ~masks.digits) == 0 ||
                       start % kBlockBytes == 0;
        ++block;
        continue;
      }
      std::size_t count = 0;
      while (delimiters != 0) {
        const std::size_t at = blockStart + static_cast<std::size_t>(std::countr_zero(delimiters));
        ends[count++] = static_cast<std::uint32_t>(at - start);
        delimiters &= delimiters - 1;
      }
      rows.plainCells(bytes_ + start, std::span<const std::uint32_t>(ends, count), digitsOnly);
      state = State::kFieldNotBegun;
      start += ends[count - 1] + 1;
    }
    if (stops != 0 || blockStart + kBlockBytes - start > kLongestRunCell) return start;
    // Whether the cell begun, up to the next block, is digits alone.
    if (start < blockStart + kBlockBytes) {
      const std::uint64_t rest =
          start > blockStart ? ~std::uint64_t{0} << (start % kBlockBytes) : ~std::uint64_t{0};
      digitsBefore = (start >= blockStart || digitsBefore) && (rest & ~masks.digits) == 0;
    }
    ++block;
  }
}

// The cells of digits alone that end at `delimiters` in `block`, from
// `start`, handed to rows.sparseDigitCells(): a lone 0 is a 0 that begins a
// cell (after a delimiter, or at `start`) and ends it (before a delimiter);
// every other cell is listed, a cell begun in a block before among them.
template <class Rows>
bool CsvLines::sparseRun(Rows& rows, std::size_t start, std::size_t block, const BlockMasks& masks,
                         std::uint64_t delimiters) {
  const std::size_t blockStart = block * kBlockBytes;
  const std::uint64_t startBit =
      start >= blockStart ? std::uint64_t{1} << (start - blockStart) : std::uint64_t{0};
  const std::uint64_t cellStarts = (delimiters << 1) | startBit;
  const std::uint64_t loneZeroEnds = delimiters & (masks.zeros << 1) & (cellStarts << 1);
  DigitCell others[kBlockBytes];
  std::size_t listed = 0;
  for (std::uint64_t rest = delimiters & ~loneZeroEnds; rest != 0; rest &= rest - 1) {
    const auto at = static_cast<unsigned>(std::countr_zero(rest));
    const std::uint64_t before = delimiters & ((std::uint64_t{1} << at) - 1);
    const std::size_t from =
        before == 0 ? start
                    : blockStart + kBlockBytes - static_cast<std::size_t>(std::countl_zero(before));
    others[listed++] = {static_cast<std::uint32_t>(std::popcount(before)),
                        static_cast<std::uint32_t>(from - start),
                        static_cast<std::uint32_t>(blockStart + at - start)};
  }
  return rows.sparseDigitCells(bytes_ + start, static_cast<std::size_t>(std::popcount(delimiters)),
                               std::span<const DigitCell>(others, listed));
}

// libcsv's reading of a row, byte by byte, up to the next field's start or
// the end of the bytes at hand.
template <class Rows>
CsvLines::Step CsvLines::slowBytes(Rows& rows) {
  while (position_ < end_) {
    const char c = bytes_[position_++];
    const bool lineEnd = c == '\r' || c == '\n';
    switch (state_) {
      case State::kRowNotBegun:
      case State::kFieldNotBegun:
        if (isBlank(c)) continue;
        if (lineEnd) {
          bool goOn = true;
          if (state_ == State::kFieldNotBegun) {
            submitCell(rows);
            state_ = State::kRowNotBegun;
            goOn = rows.rowEnd();
          }
          if (c == '\n') ++line_;
          return goOn ? Step::kFieldStart : Step::kStopped;
        }
        if (c == delimiter_) {
          submitCell(rows);
          return Step::kFieldStart;
        }
        state_ = State::kFieldBegun;
        quoted_ = c == '"';
        if (!quoted_) hold(c);
        break;
      case State::kFieldBegun:
        if (c == '"') {
          if (!quoted_) failQuote();
          hold(c);
          state_ = State::kMightHaveEnded;
        } else if (c == delimiter_) {
          if (!quoted_) {
            submitCell(rows);
            return Step::kFieldStart;
          }
          hold(c);
        } else if (lineEnd) {
          if (!quoted_) {
            submitCell(rows);
            state_ = State::kRowNotBegun;
            const bool goOn = rows.rowEnd();
            if (c == '\n') ++line_;
            return goOn ? Step::kFieldStart : Step::kStopped;
          }
          hold(c);
          checkHeld();
          if (c == '\n') ++line_;
          continue;
        } else if (!quoted_ && isBlank(c)) {
          hold(c);
          ++spaces_;
        } else {
          hold(c);
          spaces_ = 0;
        }
        break;
      case State::kMightHaveEnded:
        if (c == delimiter_ || lineEnd) {
          // The blanks after the closing quote, and the quote.
          cell_.shrinkTo(cell_.size() - spaces_ - 1);
          submitCell(rows);
          if (c == delimiter_) return Step::kFieldStart;
          state_ = State::kRowNotBegun;
          const bool goOn = rows.rowEnd();
          if (c == '\n') ++line_;
          return goOn ? Step::kFieldStart : Step::kStopped;
        }
        if (isBlank(c)) {
          hold(c);
          ++spaces_;
        } else if (c == '"' && spaces_ == 0) {
          // A doubled quote: the one held stays.
          state_ = State::kFieldBegun;
        } else {
          failQuote();
        }
        break;
    }
    checkHeld();
  }
  return Step::kEnd;
}

template <class Rows>
void CsvLines::submitCell(Rows& rows) {
  if (!quoted_) cell_.shrinkTo(cell_.size() - spaces_);
  rows.cell(std::string_view(cell_.data(), cell_.size()));
  cell_.shrinkTo(0);
  quoted_ = false;
  spaces_ = 0;
  state_ = State::kFieldNotBegun;
}

template <class Rows>
void CsvLines::finish(Rows& rows) {
  finished_ = true;
  line_ = lastByteLine_;
  switch (state_) {
    case State::kRowNotBegun:
      return;
    case State::kFieldBegun:
      if (quoted_) failUnclosedQuote();
      break;
    case State::kMightHaveEnded:
      cell_.shrinkTo(cell_.size() - spaces_ - 1);
      break;
    case State::kFieldNotBegun:
      break;
  }
  submitCell(rows);
  state_ = State::kRowNotBegun;
  rows.rowEnd();
}

}  // namespace jkspecies
