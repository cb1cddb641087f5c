// The reference that the program's table reader (input/csv_lines.h) is
// tested and fuzzed against: the reader it replaced, the bytes of a table
// parsed by libcsv in strict mode and fed to it in pieces that each end at a line end byte (CR or
// LF), so that its callbacks always know the physical line they are on and see at most one row end
// per piece. A UTF-8 byte-order mark before the header is skipped. Unless the caller forces one,
// the delimiter is chosen from the header's first physical line, at most its first kDelimiterScan
// bytes: a comma if it holds one outside quotes, else a tab, else a semicolon, and a comma when it
// holds none of them. Cells may be quoted as RFC 4180 has it; blanks around an unquoted cell are
// dropped (only spaces when tabs delimit). Every buffer is bounded: the read buffer by
// kDelimiterScan and the reads, libcsv's cell by kMaxCellLength.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console_io/byte_stream.h"

struct csv_parser;

namespace jkspecies {

class LibcsvLines {
 public:
  // libcsv's callbacks: a cell's text (not terminated) and length; the byte
  // that ended a row (CR, LF, or -1 for a last row without a line end).
  using CellCallback = void (*)(void* text, std::size_t length, void* context);
  using RowCallback = void (*)(int terminator, void* context);

  // The most bytes of a cell's content (a quoted cell's quotes not counted).
  static constexpr std::size_t kMaxCellLength = std::size_t{1} << 20;
  // The most bytes of the header's first line that choose the delimiter.
  static constexpr std::size_t kDelimiterScan = std::size_t{1} << 20;

  // `delimiter`, when given, is ',', '\t' or ';'.
  explicit LibcsvLines(ByteSource& source, std::optional<char> delimiter = std::nullopt);
  ~LibcsvLines();
  LibcsvLines(const LibcsvLines&) = delete;
  LibcsvLines& operator=(const LibcsvLines&) = delete;

  // Feeds the input up to and including its next CR or LF: `cell` is called
  // for each cell that ends there, `row` for the row that ends there, if one
  // does, each with `context`. At the end of the input, finishes the parse
  // (which calls back for a last row without a line end) and returns false,
  // as every later call does, calling nothing. A misplaced quote or a cell
  // longer than kMaxCellLength throws FatalDiagnostic "TB-02"; a failure of
  // the source throws its InputError, and libcsv out of memory std::bad_alloc.
  bool feed(CellCallback cell, RowCallback row, void* context);

  // Reads up to the header's first line end (at most kDelimiterScan bytes of
  // it) and chooses the delimiter; feed() does it first if need be.
  void start();

  // The delimiter in use; after start().
  char delimiter() const { return delimiter_; }

  // Whether the input began with a UTF-16 byte-order mark; after start().
  bool beganWithUtf16Mark() const { return utf16Mark_; }

  // The physical line the bytes being fed are on, counted from 1 (a quoted
  // cell's line ends count too); after the end, the last line of the input.
  std::int64_t lineNumber() const { return line_; }

 private:
  bool refill();
  bool readMore();
  void grow();
  void findLineEnds();
  void findPassedLineEnds();
  void parse(const char* bytes, std::size_t length, CellCallback cell, RowCallback row,
             void* context);
  void finish(CellCallback cell, RowCallback row, void* context);
  [[noreturn]] void failParse(const char* where) const;
  void checkCellLength() const;
  void chooseDelimiter(std::size_t from, std::size_t to);

  ByteSource& source_;
  std::unique_ptr<csv_parser> parser_;
  // Left uninitialized: only what the source delivers is ever read.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // The next LF and the next CR at or after position_, end_ when there is none.
  std::size_t nextLineFeed_ = 0;
  std::size_t nextCarriageReturn_ = 0;
  std::optional<char> forcedDelimiter_;
  char delimiter_ = ',';
  bool utf16Mark_ = false;
  bool started_ = false;
  bool sourceEnded_ = false;
  bool finished_ = false;
  std::int64_t line_ = 1;
  std::int64_t lastByteLine_ = 1;  // the line of the last byte fed
};

}  // namespace jkspecies
