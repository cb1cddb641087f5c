#include "console_io/field_rendering.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace jkspecies {

namespace {

// Exact for every exponent a field may ask for.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Enough for the digits of any finite double rounded to an integer.
constexpr std::size_t kMaxDigits = 330;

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

// Decimal digits of an unsigned value, written backwards from `end`; returns
// the first digit's position.
char* writeDigitsBackwards(std::uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// Rounds a non-negative finite value to the nearest integer, ties to even,
// independently of the floating-point environment.
double roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double excess = value - floor;
  if (excess > 0.5) return floor + 1.0;
  if (excess < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

// The digits of the integer-valued `rounded`, into the end of `digits`.
std::string_view integerDigits(double rounded, std::array<char, kMaxDigits>& digits) {
  char* const end = digits.data() + digits.size();
  if (rounded < 18446744073709551616.0) {  // 2^64
    const char* first = writeDigitsBackwards(static_cast<std::uint64_t>(rounded), end);
    return {first, static_cast<std::size_t>(end - first)};
  }
  const auto result = std::to_chars(digits.data(), end, rounded, std::chars_format::fixed, 0);
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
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

}  // namespace

void renderInteger(std::int32_t value, int minimumDigits, std::span<char> out) {
  std::array<char, 16> buffer{};
  char* const end = buffer.data() + buffer.size();
  const std::int64_t wide = value;
  // Zero has no digits of its own: it shows only through the zero padding.
  const char* first =
      value == 0 ? end
                 : writeDigitsBackwards(static_cast<std::uint64_t>(wide < 0 ? -wide : wide), end);
  const auto digitCount = static_cast<std::size_t>(end - first);
  const std::size_t padded =
      std::max(digitCount, static_cast<std::size_t>(std::max(minimumDigits, 0)));
  const std::size_t needed = padded + (value < 0 ? 1U : 0U);
  if (needed > out.size()) {
    fillAsterisks(out);
    return;
  }
  auto at = static_cast<std::ptrdiff_t>(out.size() - needed);
  std::fill_n(out.begin(), at, ' ');
  if (value < 0) out[static_cast<std::size_t>(at++)] = '-';
  const auto zeros = static_cast<std::ptrdiff_t>(padded - digitCount);
  std::fill_n(out.begin() + at, zeros, '0');
  std::copy(first, static_cast<const char*>(end), out.begin() + at + zeros);
}

void renderDecimal(double value, int decimals, std::span<char> out) {
  if (!std::isfinite(value)) {
    renderNonFinite(value, out);
    return;
  }
  const auto fractionLength = static_cast<std::size_t>(decimals);
  const double scaled = std::fabs(value) * kPowersOfTen[fractionLength];
  if (!std::isfinite(scaled)) {  // too many digits for any field
    fillAsterisks(out);
    return;
  }
  const double rounded = roundHalfEven(scaled);
  std::array<char, kMaxDigits> digitBuffer{};
  std::string_view digits = integerDigits(rounded, digitBuffer);
  const bool negative = std::signbit(value) && rounded != 0.0;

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

}  // namespace jkspecies
