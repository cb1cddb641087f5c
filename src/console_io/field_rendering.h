// Renderings of single field values into exactly `width` characters: the
// integer and fixed-point decimal rules of the report's columns. Each rule is
// one template over the field's shape: a shape known at compile time (a report
// column, from its layout) folds its width and decimals into the code, a shape
// given at run time takes the same code with them as values.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "console_io/decimal_digits.h"

namespace jkspecies {

// An integer field's width and least number of digits, at run time...
struct IntegerShape {
  std::size_t width;
  std::size_t minimumDigits;
};
// ...and at compile time.
template <std::size_t kWidth, std::size_t kMinimumDigits>
struct FixedIntegerShape {
  static constexpr std::size_t width = kWidth;
  static constexpr std::size_t minimumDigits = kMinimumDigits;
};

// A decimal field's width and decimals (0 to 22), at run time...
struct DecimalShape {
  std::size_t width;
  std::size_t decimals;
};
// ...and at compile time.
template <std::size_t kWidth, std::size_t kDecimals>
struct FixedDecimalShape {
  static_assert(kDecimals <= 22, "a double holds the powers of ten up to 10^22 exactly");
  static constexpr std::size_t width = kWidth;
  static constexpr std::size_t decimals = kDecimals;
};

// Right-justified digits of `value`, zero-padded to `minimumDigits`, with "-"
// for a negative value; asterisks when it does not fit. Writes the
// shape.width characters from `out` on.
template <typename Shape>
void renderInteger(std::int32_t value, Shape shape, char* out);

// Fixed point with `decimals` decimals: |value| x 10^decimals rounded to
// double, then to the nearest integer with halfway cases to even; "-" only
// when the rounded value is not zero; a "0" before "." only where a column is
// spare; "inf"/"nan" with their sign; asterisks when the text does not fit,
// and when |value| x 10^decimals passes the double range. Writes the
// shape.width characters from `out` on.
template <typename Shape>
void renderDecimal(double value, Shape shape, char* out);

// The same, with the width of `out`; `minimumDigits` at least 0, `decimals`
// 0 to 22.
void renderInteger(std::int32_t value, int minimumDigits, std::span<char> out);
void renderDecimal(double value, int decimals, std::span<char> out);

namespace rendering_detail {

inline constexpr double kTwoToThe52 = 4503599627370496.0;
inline constexpr double kTwoToThe63 = 9223372036854775808.0;

constexpr void fillBlanks(char* out, std::size_t count) { std::fill_n(out, count, ' '); }
constexpr void fillAsterisks(char* out, std::size_t count) { std::fill_n(out, count, '*'); }

// Rounds a non-negative value below 2^52 to the nearest integer, ties to even.
// The sum value + 2^52 lies in [2^52, 2^53], where the doubles are the
// integers: the addition itself rounds value to one, to nearest with ties to
// even as every operation of the program does (in the default mode, which it
// never changes), and the sum's bits above those of 2^52 are that integer.
[[gnu::always_inline]] inline std::uint64_t roundHalfEven(double value) {
  return std::bit_cast<std::uint64_t>(value + kTwoToThe52) -
         std::bit_cast<std::uint64_t>(kTwoToThe52);
}

// The two digits of each number below 100, indexed by the number: a pair's
// place is the index scaled by the addressing itself.
inline constexpr std::array<std::array<char, 2>, 100> kDigitPairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
  }
  return pairs;
}();

// Writes the two digits of `pair` (below 100) ending at `end`; returns the
// first one's position.
template <typename Unsigned>
[[gnu::always_inline]] constexpr char* writeDigitPairBackwards(Unsigned pair, char* end) {
  end -= 2;
  std::copy_n(kDigitPairs[pair].data(), 2, end);
  return end;
}

// Writes the `count` lowest decimal digits of `value` backwards from `end`,
// zeros where it has no more; returns the first digit's position.
template <typename Unsigned>
[[gnu::always_inline]] constexpr char* writeLowDigitsBackwards(Unsigned value, std::size_t count,
                                                               char* end) {
  for (; count >= 2; count -= 2) {
    end = writeDigitPairBackwards(value % 100, end);
    value /= 100;
  }
  if (count == 1) *--end = static_cast<char>('0' + value % 10);
  return end;
}

// Writes the digits of `value` ("0" for zero) backwards from `end`; returns the
// first digit's position.
template <typename Unsigned>
[[gnu::always_inline]] constexpr char* writeAllDigitsBackwards(Unsigned value, char* end) {
  while (value >= 100) {
    end = writeDigitPairBackwards(value % 100, end);
    value /= 100;
  }
  if (value >= 10) return writeDigitPairBackwards(value, end);
  *--end = static_cast<char>('0' + value);
  return end;
}

// The digits of a decimal rounded to an integer below 2^63, split at the point.
class RoundedDigits {
 public:
  [[gnu::always_inline]] RoundedDigits(std::uint64_t rounded, std::size_t decimals)
      : decimals_(decimals),
        // Below 2^63, so below 10^19: from 19 decimals on, all of it is fraction.
        integer_(decimals < kIntegerPowersOfTen.size() ? rounded / kIntegerPowersOfTen[decimals]
                                                       : 0),
        fraction_(decimals < kIntegerPowersOfTen.size()
                      ? rounded - integer_ * kIntegerPowersOfTen[decimals]
                      : rounded) {}

  [[gnu::always_inline]] bool hasIntegerPart() const { return integer_ != 0; }
  [[gnu::always_inline]] bool integerPartFits(std::size_t columns) const {
    return columns >= kIntegerPowersOfTen.size() || integer_ < kIntegerPowersOfTen[columns];
  }
  // The fraction's `decimals` digits, zero-padded, backwards from `end`.
  [[gnu::always_inline]] char* writeFractionBackwards(char* end) const {
    if (decimals_ <= 9) {  // below 10^9: narrower arithmetic
      return writeLowDigitsBackwards(static_cast<std::uint32_t>(fraction_), decimals_, end);
    }
    return writeLowDigitsBackwards(fraction_, decimals_, end);
  }
  // Requires integerPartFits(columns): within 9 columns, 32-bit arithmetic.
  [[gnu::always_inline]] char* writeIntegerPartBackwards(char* end, std::size_t columns) const {
    if (columns <= 9 || integer_ <= UINT32_MAX) {
      return writeAllDigitsBackwards(static_cast<std::uint32_t>(integer_), end);
    }
    return writeAllDigitsBackwards(integer_, end);
  }

 private:
  std::size_t decimals_;
  std::uint64_t integer_;
  std::uint64_t fraction_;
};

// The digits of a decimal rounded to an integer of 2^63 or more (19 digits or
// more, no leading zero), split at the point.
class TextDigits {
 public:
  TextDigits(std::string_view digits, std::size_t decimals)
      : digits_(digits),
        decimals_(decimals),
        integerLength_(digits.size() > decimals ? digits.size() - decimals : 0) {}

  [[gnu::always_inline]] bool hasIntegerPart() const { return integerLength_ != 0; }
  [[gnu::always_inline]] bool integerPartFits(std::size_t columns) const {
    return integerLength_ <= columns;
  }
  [[gnu::always_inline]] char* writeFractionBackwards(char* end) const {
    const std::string_view fraction = digits_.substr(integerLength_);
    char* first = end - decimals_;
    fillZeros(first, decimals_ - fraction.size());
    std::memcpy(end - fraction.size(), fraction.data(), fraction.size());
    return first;
  }
  [[gnu::always_inline]] char* writeIntegerPartBackwards(char* end, std::size_t) const {
    std::memcpy(end - integerLength_, digits_.data(), integerLength_);
    return end - integerLength_;
  }

 private:
  static void fillZeros(char* out, std::size_t count) { std::memset(out, '0', count); }

  std::string_view digits_;
  std::size_t decimals_;
  std::size_t integerLength_;
};

// Where a rounded decimal's characters go, whatever holds its digits: the
// fraction at the field's end, the point before it, the integer part's digits
// or, with none, a "0" where a column is spare (always without decimals: a
// number shows a digit), the sign; blanks to the left; asterisks for a text
// that does not fit.
template <typename Digits, typename Shape>
[[gnu::always_inline]] inline void placeDecimal(const Digits& digits, bool negative, Shape shape,
                                                char* out) {
  const bool zeroNeeded = shape.decimals == 0 && !digits.hasIntegerPart();
  // The point, the fraction and a needed "0"; the columns left are the sign's
  // and the integer part's. Most parts fit with a sign: that is tried first.
  const std::size_t fixedLength = 1 + shape.decimals + (zeroNeeded ? 1 : 0);
  const std::size_t columns = shape.width >= fixedLength ? shape.width - fixedLength : 0;
  const bool fits =
      shape.width >= fixedLength && ((columns > 0 && digits.integerPartFits(columns - 1)) ||
                                     (!negative && digits.integerPartFits(columns)));
  if (!fits) {
    fillAsterisks(out, shape.width);
    return;
  }
  fillBlanks(out, shape.width);
  char* first = digits.writeFractionBackwards(out + shape.width);
  *--first = '.';
  if (digits.hasIntegerPart()) {
    first = digits.writeIntegerPartBackwards(first, columns);
  } else if (zeroNeeded || columns > (negative ? 1U : 0U)) {
    *--first = '0';
  }
  if (negative) *--first = '-';
}

// renderInteger by the digits themselves.
template <typename Shape>
[[gnu::always_inline]] constexpr void placeInteger(std::int32_t value, Shape shape, char* out) {
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::size_t sign = negative ? 1 : 0;
  // Below 2^32, so below 10^10: ten columns hold any magnitude's digits.
  if (shape.width < sign + shape.minimumDigits ||
      (shape.width - sign < 10 && magnitude >= kIntegerPowersOfTen[shape.width - sign])) {
    fillAsterisks(out, shape.width);
    return;
  }
  fillBlanks(out, shape.width);
  char* const end = out + shape.width;
  // Zero has no digits of its own: it shows only through the zero padding.
  char* first = magnitude == 0 ? end : writeAllDigitsBackwards(magnitude, end);
  while (static_cast<std::size_t>(end - first) < shape.minimumDigits) *--first = '0';
  if (negative) *--first = '-';
}

// A field of a shape known while compiling, at most eight columns wide, takes
// the values 0 .. kTabledIntegers - 1 from a table of its own texts, which
// placeInteger makes while compiling: a report's order is one load and one
// store.
inline constexpr std::int32_t kTabledIntegers = 100;

template <typename Shape>
concept TablesIntegers = requires {
  requires std::bool_constant<(Shape::width <= 8)>::value;
};

template <typename Shape>
inline constexpr auto kIntegerTexts = [] {
  std::array<std::array<char, Shape::width>, kTabledIntegers> texts{};
  for (std::int32_t value = 0; value < kTabledIntegers; ++value) {
    placeInteger(value, Shape{}, texts[static_cast<std::size_t>(value)].data());
  }
  return texts;
}();

// renderDecimal where |value| x 10^decimals is 2^63 or more, infinite or not
// a number: out of line, none of them is ever a report column's value.
[[gnu::noinline]] void renderBeyondIntegerRange(double value, double scaled, DecimalShape shape,
                                                char* out);

}  // namespace rendering_detail

template <typename Shape>
[[gnu::always_inline]] inline void renderInteger(std::int32_t value, Shape shape, char* out) {
  using namespace rendering_detail;
  if constexpr (TablesIntegers<Shape>) {
    if (static_cast<std::uint32_t>(value) < static_cast<std::uint32_t>(kTabledIntegers)) {
      std::memcpy(out, kIntegerTexts<Shape>[static_cast<std::size_t>(value)].data(), Shape::width);
      return;
    }
  }
  placeInteger(value, shape, out);
}

template <typename Shape>
[[gnu::always_inline]] inline void renderDecimal(double value, Shape shape, char* out) {
  using namespace rendering_detail;
  const double scaled = std::fabs(value) * kExactPowersOfTen[shape.decimals];
  std::uint64_t rounded;
  if (scaled < kTwoToThe52) [[likely]] {  // false for a NaN too
    rounded = roundHalfEven(scaled);
  } else if (scaled < kTwoToThe63) {  // a whole number already
    rounded = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  } else {
    renderBeyondIntegerRange(value, scaled, DecimalShape{shape.width, shape.decimals}, out);
    return;
  }
  placeDecimal(RoundedDigits(rounded, shape.decimals), std::signbit(value) && rounded != 0, shape,
               out);
}

}  // namespace jkspecies
