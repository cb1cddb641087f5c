#include "console_io/field_rendering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "console_io/decimal_digits.h"
#include "console_io/decimal_digits.h"
#include "console_io/short_copy.h"

namespace jkspecies {

namespace {

// Enough for the digits of any finite double rounded to an integer.
constexpr std::size_t kMaxDigits = 330;
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Blanks the whole field, so that a text written into its right end stands
// right-justified.
[[gnu::always_inline]] inline void blank(std::span<char> out) {
  fillBlanks(out.data(), out.size());
}

void fillAsterisks(std::span<char> out) { std::fill(out.begin(), out.end(), '*'); }

// Right-justifies `text` in `out`, blanks on the left, or fills asterisks.
void rightJustify(std::string_view text, std::span<char> out) {
  if (text.size() > out.size()) {
    fillAsterisks(out);
    return;
  }
  const std::size_t pad = out.size() - text.size();
  std::fill_n(out.begin(), pad, ' ');
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(pad));
}

// The number of decimal digits of `value`, 1 for zero.
std::size_t digitCount(std::uint64_t value) {
  // floor(log10(2) x bit width) is the count or one less.
  const auto estimate = static_cast<std::size_t>((std::bit_width(value | 1) * 1233) >> 12);
  return estimate + ((value | 1) >= kIntegerPowersOfTen[estimate] ? 1 : 0);
}

// Rounds a non-negative value below 2^63 to the nearest integer, ties to even,
// independently of the floating-point environment. The conversion truncates,
// which for such a value is its floor, exactly; value - floor is exact too.
// Without branches: which way a value goes is as good as random.
std::uint64_t roundHalfEven(double value) {
  const auto whole = static_cast<std::int64_t>(value);
  const auto floor = static_cast<std::uint64_t>(whole);
  const double excess = value - static_cast<double>(whole);
  const auto above = static_cast<std::uint64_t>(excess > 0.5);
  const auto halfway = static_cast<std::uint64_t>(excess == 0.5);
  return floor + (above | (halfway & floor));
}

// The two digits of each number below 100.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `pair` (below 100) ending at `end`; returns the
// first one's position.
char* writeDigitPairBackwards(std::uint64_t pair, char* end) {
  end -= 2;
  std::memcpy(end, kDigitPairs + 2 * pair, 2);
  return end;
}

// Writes the `count` lowest decimal digits of `value` backwards from `end`,
// zeros where it has no more; returns the first digit's position.
char* writeLowDigitsBackwards(std::uint64_t value, std::size_t count, char* end) {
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
char* writeAllDigitsBackwards(Unsigned value, char* end) {
  while (value >= 100) {
    end = writeDigitPairBackwards(value % 100, end);
    value /= 100;
  }
  if (value >= 10) return writeDigitPairBackwards(value, end);
  *--end = static_cast<char>('0' + value);
  return end;
}

// The integer part's digits, narrower arithmetic where the value allows it.
[[gnu::always_inline]] inline char* writeIntegerPartBackwards(std::uint64_t integerPart,
                                                              char* end) {
  if (integerPart <= std::numeric_limits<std::uint32_t>::max()) {
    return writeAllDigitsBackwards(static_cast<std::uint32_t>(integerPart), end);
  }
  return writeAllDigitsBackwards(integerPart, end);
}

// The text of a rounded decimal without its fraction digits: the point, the
// integer part's digits (none for zero when there are decimals), the "0" and
// the sign; or asterisks when it does not fit with `fractionLength` more
// characters. Requires the fraction written at the field's end already.
[[gnu::always_inline]] inline void finishDecimal(std::uint64_t integerPart, bool showSign,
                                                 std::size_t fractionLength, std::span<char> out) {
  const std::size_t integerDigits =
      integerPart != 0 ? digitCount(integerPart) : (fractionLength == 0 ? 1 : 0);
  const std::size_t textLength = (showSign ? 1 : 0) + integerDigits + 1 + fractionLength;
  if (textLength > out.size()) {
    fillAsterisks(out);
    return;
  }
  char* first = out.data() + out.size() - fractionLength;
  *--first = '.';
  if (integerDigits != 0) {
    first = writeIntegerPartBackwards(integerPart, first);
  } else if (textLength < out.size()) {
    *--first = '0';  // the "0" before the point takes a spare column only
  }
  if (showSign) *--first = '-';
}

// renderDecimal once |value| x 10^fractionLength is rounded to `rounded`:
// the integer part's digits, the point, fractionLength digits of fraction.
// The blanks and the fraction go first: when the text does not fit they are
// overwritten with asterisks.
[[gnu::noinline]] void renderRoundedDecimal(std::uint64_t rounded, bool showSign,
                                            std::size_t fractionLength, std::span<char> out) {
  if (fractionLength + 1 > out.size()) {
    fillAsterisks(out);
    return;
  }
  // `rounded` is below 2^63, so below 10^19: from 19 decimals on, all of its
  // digits are fraction.
  const std::uint64_t integerPart = fractionLength < kIntegerPowersOfTen.size()
                                        ? rounded / kIntegerPowersOfTen[fractionLength]
                                        : 0;
  blank(out);
  writeLowDigitsBackwards(rounded, fractionLength, out.data() + out.size());
  finishDecimal(integerPart, showSign, fractionLength, out);
}

// The same for a number of decimals known at compile time, where dividing by
// the power of ten is a multiplication: the report's columns have 0 and 4.
template <std::size_t kDecimals>
void renderRoundedDecimal(std::uint64_t rounded, bool showSign, std::span<char> out) {
  if (kDecimals + 1 > out.size()) {
    fillAsterisks(out);
    return;
  }
  constexpr std::uint64_t kScale = kIntegerPowersOfTen[kDecimals];
  blank(out);
  const std::uint64_t integerPart = rounded / kScale;
  auto fraction = static_cast<std::uint32_t>(rounded - integerPart * kScale);
  char* end = out.data() + out.size();
  for (std::size_t i = 0; i < kDecimals / 2; ++i) {
    end = writeDigitPairBackwards(fraction % 100, end);
    fraction /= 100;
  }
  if (kDecimals % 2 == 1) *--end = static_cast<char>('0' + fraction);
  finishDecimal(integerPart, showSign, kDecimals, out);
}

// renderDecimal for a scaled value of 2^63 or more, an integer of 19 digits or
// more, which std::to_chars writes out; no such value fits in a report column.
void renderWideDecimal(double scaled, bool negative, std::size_t fractionLength,
                       std::span<char> out) {
  std::array<char, kMaxDigits> digitBuffer;
  const auto result = std::to_chars(digitBuffer.data(), digitBuffer.data() + digitBuffer.size(),
                                    scaled, std::chars_format::fixed, 0);
  const std::string_view digits(digitBuffer.data(),
                                static_cast<std::size_t>(result.ptr - digitBuffer.data()));
  // Zero-pad to at least `decimals` digits; the integer part may be empty.
  const std::size_t digitCount = std::max(digits.size(), fractionLength);
  const std::size_t leadingZeros = digitCount - digits.size();
  const std::size_t integerLength = digitCount - fractionLength;
  std::size_t textLength = (negative ? 1 : 0) + digitCount + 1;
  if (textLength > out.size()) {
    fillAsterisks(out);
    return;
  }
  const bool addZero = integerLength == 0 && textLength < out.size();
  if (addZero) ++textLength;

  std::size_t at = out.size() - textLength;
  std::fill_n(out.begin(), at, ' ');
  if (negative) out[at++] = '-';
  if (addZero) out[at++] = '0';
  // Digits, with leading zero padding, and the point before the fraction.
  for (std::size_t i = 0; i < digitCount; ++i) {
    if (i == integerLength) out[at++] = '.';
    out[at++] = i < leadingZeros ? '0' : digits[i - leadingZeros];
  }
  if (integerLength == digitCount) out[at++] = '.';
}

void renderNonFinite(double value, std::span<char> out) {
  const bool negative = std::signbit(value);
  const std::string_view word = std::isnan(value) ? "nan" : "inf";
  std::array<char, 4> text{};
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  for (const char c : word) text[length++] = c;
  rightJustify({text.data(), length}, out);
}

// renderDecimal where |value| x 10^fractionLength is 2^63 or more, infinite or
// not a number: out of line, none of them is ever a report column's value.
[[gnu::noinline]] void renderBeyondIntegerRange(double value, double scaled,
                                                std::size_t fractionLength, std::span<char> out) {
  if (!std::isfinite(value)) {
    renderNonFinite(value, out);
  } else if (std::isfinite(scaled)) {
    renderWideDecimal(scaled, std::signbit(value), fractionLength, out);
  } else {  // too many digits for any field
    fillAsterisks(out);
  }
}

}  // namespace

void renderInteger(std::int32_t value, int minimumDigits, std::span<char> out) {
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint32_t>(wide < 0 ? -wide : wide);
  // Zero has no digits of its own: it shows only through the zero padding.
  const std::size_t digits = value == 0 ? 0 : digitCount(magnitude);
  const std::size_t padded = std::max(digits, static_cast<std::size_t>(std::max(minimumDigits, 0)));
  const std::size_t needed = padded + (value < 0 ? 1U : 0U);
  if (needed > out.size()) {
    fillAsterisks(out);
    return;
  }
  blank(out);
  char* const end = out.data() + out.size();
  char* first = value == 0 ? end : writeAllDigitsBackwards(magnitude, end);
  // Padding zeros are the exception: no call to fill in none.
  for (std::size_t zeros = padded - digits; zeros > 0; --zeros) *--first = '0';
  if (value < 0) *--first = '-';
}

void renderDecimal(double value, int decimals, std::span<char> out) {
  const auto fractionLength = static_cast<std::size_t>(decimals);
  const double scaled = std::fabs(value) * kExactPowersOfTen[fractionLength];
  if (scaled < kTwoToThe63) [[likely]] {  // false for a NaN too
    const std::uint64_t rounded = roundHalfEven(scaled);
    const bool showSign = std::signbit(value) && rounded != 0;
    switch (fractionLength) {
      case 0:
        renderRoundedDecimal<0>(rounded, showSign, out);
        break;
      case 4:
        renderRoundedDecimal<4>(rounded, showSign, out);
        break;
      default:
        renderRoundedDecimal(rounded, showSign, fractionLength, out);
    }
  } else {
    renderBeyondIntegerRange(value, scaled, fractionLength, out);
  }
}

}  // namespace jkspecies
