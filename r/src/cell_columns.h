// The machine-readable columns (jkspecies/result_fields.h) as R vectors: cells
// written row by row straight into one R vector per column, of the column's
// kind, an empty cell NA. Nothing here knows a column by name, so that a
// column added to the program's tables reaches R unchanged. Rows are written
// a batch at a time, their numbers on several threads at once; their texts
// become R strings on the calling thread, as R's API must be called.
#pragma once

#include <Rcpp.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jkspecies/result_fields.h"

namespace jkspecies::r {

using result_fields::Cell;
using result_fields::CellKind;
using result_fields::Column;

class CellColumns {
 public:
  // Room for `capacity` rows.
  CellColumns(std::span<const Column> columns, std::size_t capacity);

  // Begins a batch of the next `count` rows. Requires rows() + count <=
  // capacity.
  void beginRows(std::size_t count);

  // Writes row `at` of the batch; `cells` holds one cell per column, of the
  // column's kind or empty, and the bytes of its texts must stay until
  // finishRows(). `offered` is an R string (CHARSXP) whose bytes are UTF-8 as
  // they are, or none (nullptr): a text cell of the same bytes is written as
  // that string, with none made anew. Calls nothing of R's: threads may
  // write different rows of a batch at once.
  void writeRow(std::size_t at, std::span<const Cell> cells, SEXP offered = nullptr);

  // Ends the batch: its texts made R strings, its rows part of the columns.
  void finishRows();

  std::size_t rows() const { return rows_; }

  // A named list of the columns (integer, double or character vectors) of
  // the rows written.
  Rcpp::List toList() const;

 private:
  // A text cell noted by writeRow.
  struct PendingText {
    std::string_view text;
    std::uint8_t kind = kEmpty;
  };
  static constexpr std::uint8_t kEmpty = 0;  // NA
  static constexpr std::uint8_t kText = 1;
  static constexpr std::uint8_t kList = 2;  // texts ended by line feeds, to be joined

  // Each column's text is made an R string when it changes, so that a data
  // set's title and status on each of its order rows is one string.
  struct LastText {
    std::string text;
    SEXP string = nullptr;  // held by the column it was written to
  };

  void touchNumbers();
  void setText(std::size_t column, std::size_t row, const PendingText& cell, SEXP offered);

  std::span<const Column> columns_;
  std::size_t capacity_;
  Rcpp::List vectors_;
  std::vector<SEXP> columnVectors_;  // vectors_'s elements
  std::vector<void*> data_;          // each column's elements, for the numbers
  std::vector<std::size_t> textColumns_;
  std::vector<LastText> lastTexts_;
  std::vector<PendingText> pending_;  // the batch's, row by row
  std::vector<SEXP> offered_;         // by row of the batch
  std::size_t batch_ = 0;
  std::string joined_;
  std::size_t rows_ = 0;
};

}  // namespace jkspecies::r
