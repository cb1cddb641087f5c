// Fixed layouts as data: an ordered list of elements that one interpreter
// (RecordWriter::writeFields) renders with a list of values, so that report
// code holds no formatting logic.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace jkspecies {

// Writes `text` at the current column.
struct Literal {
  std::string_view text;
};
// Moves the column right by `count`; the line grows only if something follows.
struct Skip {
  int count;
};
// Takes a string; width 0 means the string's own length.
struct TextField {
  int width;
};
// Takes a 32-bit integer; `width` columns, at least `minimumDigits` digits.
struct IntegerField {
  int width;
  int minimumDigits;
};
// Takes a double; fixed point, `width` columns, `decimals` (0 to 22) decimals.
struct DecimalField {
  int width;
  int decimals;
};
// Ends the line in progress `count` times.
struct RecordBreak {
  int count;
};

using LayoutElement =
    std::variant<Literal, Skip, TextField, IntegerField, DecimalField, RecordBreak>;
using FieldLayout = std::span<const LayoutElement>;

// One value per value-taking element, in layout order, of that element's kind.
using FieldValue = std::variant<std::string_view, std::int32_t, double>;

}  // namespace jkspecies
