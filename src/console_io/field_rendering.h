// Renderings of single field values into exactly `width` characters: the
// integer and fixed-point decimal rules of the report's columns. Each rule is
// one template over the field's shape: a shape known at compile time (a report
// column, from its layout) folds its width and decimals into the code, a shape
// given at run time takes the same code with them as values.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

namespace rendering_detail {

inline constexpr double kTwoToThe52 = 4503599627370496.0;
inline constexpr double kTwoToThe63 = 9223372036854775808.0;

inline void fillBlanks(char* out, std::size_t count) { std::memset(out, ' ', count); }
inline void fillAsterisks(char* out, std::size_t count) { std::memset(out, '*', count); }

// Rounds a non-negative value below 2^52 to the nearest integer, ties to even.
// The sum value + 2^52 lies in [2^52, 2^53], where the doubles are the
// integers: the addition itself rounds value to one, to nearest with ties to
// even as every operation of the program does (in the default mode, which it
// never changes); taking 2^52 away again is exact, and so is the conversion
// of the integer that is left.
[[gnu::always_inline]] inline std::uint64_t roundHalfEven(double value) {
  const double rounded = (value + kTwoToThe52) - kTwoToThe52;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded));
}

// The texts of the numbers below 10^4, right-justified in four columns with
// blanks ("   0" for zero). A blank with the bit 0x10 set is a "0" and every
// digit has that bit already, so the same text with it set in every byte is
// the number zero-padded: one table serves a number's leading digits and the
// groups of four below them, four digits a load and a store.
inline constexpr std::uint32_t kQuadLimit = 10000;
inline constexpr std::uint32_t kBlanksToZeros = 0x10101010;
inline constexpr std::array<std::array<char, 4>, kQuadLimit> kDigitQuads = [] {
  std::array<std::array<char, 4>, kQuadLimit> quads{};
  for (std::uint32_t n = 0; n < kQuadLimit; ++n) {
    std::uint32_t rest = n;
    for (std::size_t i = 4; i-- > 0;) {
      quads[n][i] = i == 3 || rest != 0 ? static_cast<char>('0' + rest % 10) : ' ';
      rest /= 10;
    }
  }
  return quads;
}();

// The blanks before the digits in the text of `quad` (below 10^4): the bits
// 0x10 of its characters, set in the digits only, in the order of memory.
[[gnu::always_inline]] inline std::size_t leadingBlanks(std::uint32_t quad) {
  std::uint32_t text;
  std::memcpy(&text, kDigitQuads[quad].data(), sizeof text);
  const std::uint32_t digitBits = text & kBlanksToZeros;  // never 0: the last is a digit
  const int bitsBefore = std::endian::native == std::endian::little ? std::countr_zero(digitBits)
                                                                    : std::countl_zero(digitBits);
  return static_cast<std::size_t>(bitsBefore / 8);
}

// Writes the four digits of `quad` (below 10^4), zero-padded, ending at `end`;
// returns the first one's position.
[[gnu::always_inline]] inline char* writeZeroPaddedQuadBackwards(std::uint32_t quad, char* end) {
  std::uint32_t text;
  std::memcpy(&text, kDigitQuads[quad].data(), sizeof text);
  text |= kBlanksToZeros;
  end -= sizeof text;
  std::memcpy(end, &text, sizeof text);
  return end;
}

// Writes the `count` lowest decimal digits of `value` (below 10^count)
// backwards from `end`, zeros where it has no more; returns the first digit's
// position.
template <typename Unsigned>
[[gnu::always_inline]] inline char* writeLowDigitsBackwards(Unsigned value, std::size_t count,
                                                            char* end) {
  for (; count > 4; count -= 4) {
    end = writeZeroPaddedQuadBackwards(static_cast<std::uint32_t>(value % kQuadLimit), end);
    value /= kQuadLimit;
  }
  if (count == 4) return writeZeroPaddedQuadBackwards(static_cast<std::uint32_t>(value), end);
  for (; count > 0; --count) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// Writes the digits of `value` ("0" for zero) backwards from `end`, into the
// `room` characters before it, which hold them and are blanks; returns the
// first digit's position. The groups of four below the leading digits first,
// at most kGroups of them, one call deeper each, so that a room known while
// compiling stays known; then the leading digits from their blank-padded
// text, whole where four columns are left for it and its tail where fewer are.
template <int kGroups, typename Unsigned>
[[gnu::always_inline]] inline char* writeAllDigitsBackwards(Unsigned value, std::size_t room,
                                                            char* end) {
  if constexpr (kGroups > 0) {
    if (room > 4 && value >= kQuadLimit) [[unlikely]] {  // most values shown are below 10^4
      end = writeZeroPaddedQuadBackwards(static_cast<std::uint32_t>(value % kQuadLimit), end);
      return writeAllDigitsBackwards<kGroups - 1>(value / kQuadLimit, room - 4, end);
    }
  }
  const auto leading = static_cast<std::uint32_t>(value);  // below 10^4, and 10^room
  const std::size_t copied = room < 4 ? room : 4;
  std::memcpy(end - copied, kDigitQuads[leading].data() + (4 - copied), copied);
  return end - 4 + leadingBlanks(leading);
}

// The same for any value of the type: 10 digits at most in 32 bits, 20 in 64.
template <typename Unsigned>
[[gnu::always_inline]] inline char* writeAllDigitsBackwards(Unsigned value, std::size_t room,
                                                            char* end) {
  constexpr int kGroups = sizeof(Unsigned) <= 4 ? 2 : 4;
  return writeAllDigitsBackwards<kGroups>(value, room, end);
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
  // The integer part's digits, "0" for none, backwards from `end` into the
  // `room` blanks before it; requires integerPartFits(room): within 9 columns,
  // 32-bit arithmetic.
  [[gnu::always_inline]] char* writeIntegerPartBackwards(char* end, std::size_t room) const {
    if (room <= 9 || integer_ <= UINT32_MAX) {
      return writeAllDigitsBackwards(static_cast<std::uint32_t>(integer_), room, end);
    }
    return writeAllDigitsBackwards(integer_, room, end);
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
    if (integerLength_ == 0) {
      *--end = '0';
      return end;
    }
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
  // Without decimals a number shows a digit: a "0" for none.
  const bool zeroNeeded = shape.decimals == 0 && !digits.hasIntegerPart();
  // The columns before the point hold the sign, the integer part's digits or
  // that "0".
  const std::size_t signColumns = negative ? 1 : 0;
  const std::size_t room = shape.width > shape.decimals ? shape.width - shape.decimals - 1 : 0;
  const bool fits = shape.width > shape.decimals && room >= signColumns + (zeroNeeded ? 1 : 0) &&
                    digits.integerPartFits(room - signColumns);
  if (!fits) {
    fillAsterisks(out, shape.width);
    return;
  }
  // Blanks up to the point: the point and the fraction fill the rest.
  fillBlanks(out, room);
  char* first = digits.writeFractionBackwards(out + shape.width);
  *--first = '.';
  if (digits.hasIntegerPart() || zeroNeeded || room > signColumns) {
    first = digits.writeIntegerPartBackwards(first, room);
  }
  if (negative) *--first = '-';
}

// renderInteger's text once it is known to fit.
template <typename Shape>
[[gnu::always_inline]] inline void placeInteger(std::uint32_t magnitude, bool negative, Shape shape,
                                                char* out) {
  fillBlanks(out, shape.width);
  char* const end = out + shape.width;
  // Zero has no digits of its own: it shows only through the zero padding,
  // whose first "0" the digits' "0" is.
  char* first = magnitude == 0 && shape.minimumDigits == 0
                    ? end
                    : writeAllDigitsBackwards(magnitude, shape.width, end);
  // A value's digits are at least one.
  if (shape.minimumDigits > 1) {
    while (static_cast<std::size_t>(end - first) < shape.minimumDigits) *--first = '0';
  }
  if (negative) *--first = '-';
}

// "inf" or "nan" with a "-" for a negative sign, right-justified, or asterisks.
template <typename Shape>
inline void renderNonFinite(double value, Shape shape, char* out) {
  const std::string_view word = std::isnan(value) ? "nan" : "inf";
  const std::size_t length = word.size() + (std::signbit(value) ? 1 : 0);
  if (length > shape.width) {
    fillAsterisks(out, shape.width);
    return;
  }
  fillBlanks(out, shape.width);
  if (std::signbit(value)) out[shape.width - length] = '-';
  std::memcpy(out + shape.width - word.size(), word.data(), word.size());
}

// renderDecimal for a finite value rounded to 2^63 or more, whose exact digits come
// from std::to_chars: out of line.
[[gnu::noinline]] void renderFromExactDigits(double value, double scaled, DecimalShape shape,
                                             char* out);

// renderDecimal where |value| x 10^decimals is 2^63 or more, infinite or not
// a number. A rounded value of 2^63 or more has 19 digits or more, so with at
// most 18 decimals its integer part has 19 - decimals or more, and fits before
// the point only from a width of 20 on: a narrower field, as the report's are,
// shows asterisks without a call, and its caller keeps its registers.
template <typename Shape>
[[gnu::always_inline]] inline void renderBeyondIntegerRange(double value, double scaled,
                                                            Shape shape, char* out) {
  if (!std::isfinite(value)) {
    renderNonFinite(value, shape, out);
  } else if ((shape.width < 20 && shape.decimals <= 18) || !std::isfinite(scaled)) {
    fillAsterisks(out, shape.width);  // too wide for the field, or for a double
  } else {
    renderFromExactDigits(value, scaled, DecimalShape{shape.width, shape.decimals}, out);
  }
}

}  // namespace rendering_detail

template <typename Shape>
[[gnu::always_inline]] inline void renderInteger(std::int32_t value, Shape shape, char* out) {
  using namespace rendering_detail;
  // The usual value first, in one comparison: a negative value taken as
  // unsigned is 2^31 or more, above what a field of fewer than 10 columns holds.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  bool negative = false;
  if (!(shape.width < 10 && shape.width >= shape.minimumDigits &&
        magnitude < kIntegerPowersOfTen[shape.width])) [[unlikely]] {
    negative = value < 0;
    if (negative) magnitude = 0U - magnitude;
    const std::size_t sign = negative ? 1 : 0;
    // Below 2^32, so below 10^10: ten columns hold any magnitude's digits.
    if (shape.width < sign + shape.minimumDigits ||
        (shape.width - sign < 10 && magnitude >= kIntegerPowersOfTen[shape.width - sign])) {
      fillAsterisks(out, shape.width);
      return;
    }
  }
  // The sign decided before the digits, so that a value that is not negative
  // takes code without a sign in it.
  if (negative) {
    placeInteger(magnitude, true, shape, out);
  } else {
    placeInteger(magnitude, false, shape, out);
  }
}

template <typename Shape>
[[gnu::always_inline]] inline void renderDecimal(double value, Shape shape, char* out) {
  using namespace rendering_detail;
  // The usual value first, rounded and tested in one comparison. Where
  // value x 10^decimals is x in [-1/4, 2^52), x + 2^52 lies in [2^52, 2^53],
  // rounded to an integer as roundHalfEven rounds (to 2^52 itself, that is 0,
  // from [-1/4, 0)), and its bits less those of 2^52 are that integer: these
  // are the doubles of one exponent, and their bits count up by one from
  // those of 2^52. Any other x, a NaN included, leaves a difference of 2^52
  // or more, or one that wraps around. The limit, at most 2^52, is also the
  // most that fits before the point in the columns but one.
  const double signedScaled = value * kExactPowersOfTen[shape.decimals];
  const std::uint64_t biased = std::bit_cast<std::uint64_t>(signedScaled + kTwoToThe52) -
                               std::bit_cast<std::uint64_t>(kTwoToThe52);
  const std::size_t limitDigits =
      shape.width == 0 ? 0 : (shape.width - 1 < 15 ? shape.width - 1 : 15);  // 10^15 < 2^52
  const std::uint64_t limit = kIntegerPowersOfTen[limitDigits];
  std::uint64_t rounded = biased;
  bool negative = false;
  if (biased >= limit) [[unlikely]] {
    // The rest from |value| x 10^decimals.
    const double scaled = std::fabs(value) * kExactPowersOfTen[shape.decimals];
    if (scaled < kTwoToThe52) {  // false for a NaN too
      rounded = roundHalfEven(scaled);
    } else if (scaled < kTwoToThe63) {  // a whole number already
      rounded = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
    } else {
      renderBeyondIntegerRange(value, scaled, shape, out);
      return;
    }
    // A "-" only when the rounded value is not zero.
    negative = std::signbit(value) && rounded != 0;
  }
  // The sign decided before the placement, so that a value that is not
  // negative takes a placement without a sign in it, and a negative one a
  // placement with one column for it known while compiling.
  const RoundedDigits digits(rounded, shape.decimals);
  if (negative) [[unlikely]] {
    placeDecimal(digits, true, shape, out);
  } else {
    placeDecimal(digits, false, shape, out);
  }
}

}  // namespace jkspecies
