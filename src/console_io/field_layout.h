// Fixed layouts as data: an ordered list of elements that one interpreter
// (RecordWriter::writeFields) renders with a list of values, so that report
// code holds no formatting logic. The interpreter reads a layout at compile
// time, so the checks below are compile-time checks: a layout that does not
// fit a record, or values that do not fit the layout, do not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "console_io/records.h"

namespace jkspecies {

// Writes `text` at the current column.
struct Literal {
  std::string_view text;
};
// Moves the column right by `count` (at least 1); the line grows only if
// something follows.
struct Skip {
  int count;
};
// Takes a std::string_view, right-justified in `width` columns and cut to
// them; width 0 means the string's own length, which only the run knows.
struct TextField {
  int width;
};
// Takes a std::int32_t; `width` columns, at least `minimumDigits` digits.
struct IntegerField {
  int width;
  int minimumDigits;
};
// Takes a double; fixed point, `width` columns, `decimals` (0 to 22) decimals.
struct DecimalField {
  int width;
  int decimals;
};
// Ends the line in progress `count` times (at least 1).
struct RecordBreak {
  int count;
};

using LayoutElement =
    std::variant<Literal, Skip, TextField, IntegerField, DecimalField, RecordBreak>;
using FieldLayout = std::span<const LayoutElement>;

// The columns `element` writes into: 0 for those that write nothing, and for
// a text field of width 0.
// (Here and below std::holds_alternative and std::get, not std::get_if: the
// sanitizers make a pointer's test against null no constant expression.)
constexpr std::size_t writtenWidth(const LayoutElement& element) {
  if (std::holds_alternative<Literal>(element)) return std::get<Literal>(element).text.size();
  if (std::holds_alternative<TextField>(element)) {
    return static_cast<std::size_t>(std::get<TextField>(element).width);
  }
  if (std::holds_alternative<IntegerField>(element)) {
    return static_cast<std::size_t>(std::get<IntegerField>(element).width);
  }
  if (std::holds_alternative<DecimalField>(element)) {
    return static_cast<std::size_t>(std::get<DecimalField>(element).width);
  }
  return 0;
}

// The longest line `layout` writes: the column after the last element that
// writes, in the longest of its records. A text field of width 0 counts as
// empty here; the writer checks its string against the record when it runs.
constexpr std::size_t widestRecord(FieldLayout layout) {
  std::size_t widest = 0;
  std::size_t column = 0;
  std::size_t length = 0;
  for (const LayoutElement& element : layout) {
    if (std::holds_alternative<Skip>(element)) {
      column += static_cast<std::size_t>(std::get<Skip>(element).count);
    } else if (std::holds_alternative<RecordBreak>(element)) {
      column = 0;
      length = 0;
    } else {
      column += writtenWidth(element);
      length = column;
    }
    widest = length > widest ? length : widest;
  }
  return widest;
}

// The lines `layout` writes: one, and one more for each record break.
constexpr std::size_t recordCount(FieldLayout layout) {
  std::size_t records = 1;
  for (const LayoutElement& element : layout) {
    if (std::holds_alternative<RecordBreak>(element)) {
      records += static_cast<std::size_t>(std::get<RecordBreak>(element).count);
    }
  }
  return records;
}

// Counts of at least 1, widths and digit counts of at least 0, 0 to 22 decimals.
constexpr bool isWellFormed(FieldLayout layout) {
  for (const LayoutElement& element : layout) {
    const bool wellFormed = std::visit(
        [](const auto& e) {
          using Element = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<Element, Skip> || std::is_same_v<Element, RecordBreak>) {
            return e.count >= 1;
          } else if constexpr (std::is_same_v<Element, TextField>) {
            return e.width >= 0;
          } else if constexpr (std::is_same_v<Element, IntegerField>) {
            return e.width >= 0 && e.minimumDigits >= 0;
          } else if constexpr (std::is_same_v<Element, DecimalField>) {
            return e.width >= 0 && e.decimals >= 0 && e.decimals <= 22;
          } else {
            return true;
          }
        },
        element);
    if (!wellFormed) return false;
  }
  return true;
}

// The value each kind of field takes: a text, an integer or a decimal.
enum class FieldValueKind { kNone, kText, kInteger, kDecimal };

constexpr FieldValueKind valueKindOf(const LayoutElement& element) {
  if (std::holds_alternative<TextField>(element)) return FieldValueKind::kText;
  if (std::holds_alternative<IntegerField>(element)) return FieldValueKind::kInteger;
  if (std::holds_alternative<DecimalField>(element)) return FieldValueKind::kDecimal;
  return FieldValueKind::kNone;
}

template <typename Value>
inline constexpr FieldValueKind kValueKind = FieldValueKind::kNone;
template <>
inline constexpr FieldValueKind kValueKind<std::string_view> = FieldValueKind::kText;
template <>
inline constexpr FieldValueKind kValueKind<std::int32_t> = FieldValueKind::kInteger;
template <>
inline constexpr FieldValueKind kValueKind<double> = FieldValueKind::kDecimal;

// The position among the values of the one element `index` takes.
constexpr std::size_t valueIndex(FieldLayout layout, std::size_t index) {
  std::size_t values = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (valueKindOf(layout[i]) != FieldValueKind::kNone) ++values;
  }
  return values;
}

// Whether `kinds` are those of the value-taking elements of `layout`, in order.
constexpr bool takesValues(FieldLayout layout, std::span<const FieldValueKind> kinds) {
  std::size_t next = 0;
  for (const LayoutElement& element : layout) {
    const FieldValueKind kind = valueKindOf(element);
    if (kind == FieldValueKind::kNone) continue;
    if (next == kinds.size() || kinds[next] != kind) return false;
    ++next;
  }
  return next == kinds.size();
}

// A layout the writer can write with values of these types, one per
// value-taking element, in order: well formed, and no record past
// kRecordCapacity.
template <const auto& kLayout, typename... Values>
concept LayoutWithValues = isWellFormed(kLayout) && widestRecord(kLayout)
<= kRecordCapacity&& takesValues(kLayout, std::array<FieldValueKind, sizeof...(Values)>{
                                              kValueKind<Values>...});

}  // namespace jkspecies
