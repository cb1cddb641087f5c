// The cells of result rows (jkspecies/result_fields.h) written straight into
// numpy memory, row by row, without the GIL: numbers as doubles, integers as
// int64 with a mask of the empty cells (or a stand-in value), texts first as
// the index of each distinct text, which become str objects once the GIL is
// held again. Nothing here knows a column by name: a column added to the
// table of result fields reaches Python unchanged.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "jkspecies/result_fields.h"

namespace jkspecies::python {

using result_fields::Cell;
using result_fields::CellKind;
using result_fields::Column;

// Where a column's cells go where it has no mask: the value of an empty
// integer cell (integers of the tables are never negative).
inline constexpr std::int64_t kEmptyInteger = -1;

class ColumnWriter {
 public:
  // One new array per column for `rows` rows, and a bool mask beside each of
  // integers (true where the cell is empty), written by up to `writers`
  // threads at once (distinct rows). Requires the GIL.
  static ColumnWriter newArrays(std::span<const Column> columns, std::size_t rows,
                                unsigned writers = 1);
  // The fields of the structured array `records` named as the columns (the
  // columns without a field are left out), integers empty as kEmptyInteger,
  // texts in fields of objects. Requires the GIL.
  static ColumnWriter recordFields(std::span<const Column> columns, pybind11::array records);

  // Writes row `row`: one cell per column, of the column's kind or empty.
  // Needs no GIL; `writer` (below the writers given) is the thread writing,
  // each writing rows of its own.
  void write(std::size_t row, std::span<const Cell> cells, unsigned writer = 0);

  // Puts the str objects of the texts of rows 0 .. rows - 1 in place, each
  // distinct text one object (UTF-8, any bytes that are not replaced by
  // U+FFFD). Requires the GIL.
  void finishTexts(std::size_t rows);

  // For newArrays: (name, kind, values, mask or None) of each column, cut to
  // `rows` rows. Requires the GIL and finishTexts.
  pybind11::list columns(std::size_t rows);

 private:
  // The distinct texts a writer met, and the index of each.
  struct Texts {
    std::vector<std::string> distinct;
    std::unordered_map<std::string, std::uint32_t> index;
    std::uint32_t last = 0;
    bool any = false;
  };
  struct Target {
    Column column;
    bool written = false;  // whether this column has somewhere to go
    std::byte* data = nullptr;
    std::ptrdiff_t stride = 0;
    bool* mask = nullptr;
    std::vector<std::uint32_t> ids;  // by row, of its writer's texts
    std::vector<Texts> texts;        // by writer
    pybind11::array values;
    pybind11::object maskArray = pybind11::none();
  };

  std::uint32_t textId(Texts& texts, std::string_view text);

  std::vector<Target> targets_;
  std::vector<std::uint8_t> writerOf_;           // by row, where the texts have several writers
  pybind11::object records_ = pybind11::none();  // held while written
};

}  // namespace jkspecies::python
