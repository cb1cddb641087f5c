// The machine-readable columns (jkspecies/result_fields.h) as R vectors: cells
// written row by row straight into one R vector per column, of the column's
// kind, an empty cell NA. Nothing here knows a column by name, so that a
// column added to the program's tables reaches R unchanged.
#pragma once

#include <Rcpp.h>

#include <cstddef>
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

  // Writes the next row; `cells` holds one cell per column, of the column's
  // kind or empty. Requires rows() < capacity.
  void append(std::span<const Cell> cells);

  std::size_t rows() const { return rows_; }

  // Offers `string`, an R string (CHARSXP) the caller holds whose bytes are
  // UTF-8 as they are, or none (nullptr): a text cell of the same bytes is
  // written as that string, with none made anew.
  void offer(SEXP string) { offered_ = string; }

  // A named list of the columns (integer, double or character vectors) of
  // the rows written.
  Rcpp::List toList() const;

 private:
  // Each column's text is made an R string when it changes, so that a data
  // set's title and status on each of its order rows is one string.
  struct LastText {
    std::string text;
    SEXP string = nullptr;  // held by the column it was written to
  };

  void touchNumbers();
  void setText(std::size_t column, const Cell& cell);
  bool isOffered(std::string_view text) const;

  std::span<const Column> columns_;
  std::size_t capacity_;
  Rcpp::List vectors_;
  std::vector<SEXP> columnVectors_;  // vectors_'s elements
  std::vector<void*> data_;          // each column's elements, for the numbers
  std::vector<LastText> lastTexts_;
  SEXP offered_ = nullptr;
  std::size_t rows_ = 0;
};

}  // namespace jkspecies::r
