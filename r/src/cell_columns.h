// The machine-readable columns (output/result_fields.h) as R vectors: cells
// gathered row by row, then turned into one R vector per column by the
// column's kind, an empty cell NA. Nothing here knows a column by name, so
// that a column added to the program's tables reaches R unchanged.
#pragma once

#include <Rcpp.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/result_fields.h"

namespace jkspecies::r {

class CellColumns {
 public:
  explicit CellColumns(std::span<const Column> columns);

  // Appends one row; `cells` holds one cell per column, of the column's kind
  // or empty. Text is copied: the cells may point into a result that is gone
  // before the columns are read.
  void append(std::span<const Cell> cells);

  std::size_t rows() const { return rows_; }

  // A named list of the columns: integer, double or character vectors.
  Rcpp::List toList() const;

 private:
  // Text cells as indices into texts_; a value equal to its column's last
  // one (a data set's title and status on each of its order rows) is stored
  // once.
  static constexpr std::uint32_t kNoText = UINT32_MAX;
  struct Values {
    std::vector<int> integers;
    std::vector<double> numbers;
    std::vector<std::uint32_t> texts;
    std::uint32_t lastText = kNoText;
  };

  void appendInteger(Values& values, const Cell& cell);
  void appendText(Values& values, const Cell& cell);

  std::span<const Column> columns_;
  std::vector<Values> values_;
  std::vector<std::string> texts_;
  std::size_t rows_ = 0;
};

}  // namespace jkspecies::r
