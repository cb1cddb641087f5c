// The bytes of a table, parsed by libcsv in strict mode and fed to it in
// pieces that each end at a line end byte (CR or LF), so that its callbacks
// always know the physical line they are on and see at most one row end per
// piece. A UTF-8 byte-order mark before the header is skipped. The header's
// first physical line chooses the delimiter: a tab when it holds a tab and no
// comma, a comma otherwise. Cells may be quoted as RFC 4180 has it; blanks
// around an unquoted cell are dropped (only spaces when tabs delimit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console_io/byte_stream.h"

struct csv_parser;

namespace jkspecies {

class CsvLines {
 public:
  // libcsv's callbacks: a cell's text (not terminated) and length; the byte
  // that ended a row (CR, LF, or -1 for a last row without a line end).
  using CellCallback = void (*)(void* text, std::size_t length, void* context);
  using RowCallback = void (*)(int terminator, void* context);

  explicit CsvLines(ByteSource& source);
  ~CsvLines();
  CsvLines(const CsvLines&) = delete;
  CsvLines& operator=(const CsvLines&) = delete;

  // Feeds the input up to and including its next CR or LF: `cell` is called
  // for each cell that ends there, `row` for the row that ends there, if one
  // does, each with `context`. At the end of the input, finishes the parse
  // (which calls back for a last row without a line end) and returns false,
  // as every later call does, calling nothing. A misplaced quote or a cell
  // longer than 1 MiB throws FatalDiagnostic "TB-02"; a failure of the source
  // throws its InputError.
  bool feed(CellCallback cell, RowCallback row, void* context);

  // The physical line the bytes being fed are on, counted from 1 (a quoted
  // cell's line ends count too); after the end, the last line of the input.
  std::int64_t lineNumber() const { return line_; }

 private:
  void start();
  bool refill();
  bool readMore();
  void grow();
  void findLineEnds();
  void findPassedLineEnds();
  void parse(const char* bytes, std::size_t length, CellCallback cell, RowCallback row,
             void* context);
  void finish(CellCallback cell, RowCallback row, void* context);
  [[noreturn]] void failParse(const char* where) const;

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
  bool started_ = false;
  bool sourceEnded_ = false;
  bool finished_ = false;
  std::int64_t line_ = 1;
  std::int64_t lastByteLine_ = 1;  // the line of the last byte fed
};

}  // namespace jkspecies
