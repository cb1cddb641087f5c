// The conversion stage of free-form numbers: a number's scan (its first 17
// significant digits as an integer and their decimal exponent, which the value
// tokenizer makes while it finds where the number ends) to a double. The one
// stage holds every rule and every fast path: a whole number, converted as
// the integer it is; the range rules, decided on the 17 digits kept;
// Clinger's exact step, one multiplication or division where the digits and
// the power of ten are both exact in a double; std::from_chars, which rounds
// correctly, for the rest.
//
// Shape (the scanner's part): optional sign, digits, optional "." and digits
// (at least one digit in all), optional exponent: a letter E, D or Q in either
// case and a signed integer, or a sign right after the digits and the
// integer's digits. The exponent needs a digit and must fit in 32 signed bits.
// Digits past the 17th significant one are dropped, never rounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console_io/decimal_digits.h"

namespace jkspecies {

// The most significant digits a number keeps.
inline constexpr int kSignificantDigits = 17;

// What the conversion needs of a number's text.
struct NumberScan {
  std::uint64_t mantissa = 0;  // the significant digits kept (17 at most), as an integer
  std::int64_t exponent = 0;   // the value is mantissa x 10^exponent
  bool negative = false;
  bool wellFormed = false;  // false where the text breaks the shape rules
};

enum class NumberStatus {
  kOk,
  kMalformed,   // the text breaks the shape rules
  kOutOfRange,  // nonzero magnitude below 1E-308, or above 1.797693134862315E+308
};

struct NumberReading {
  NumberStatus status;
  double value;  // set when status is kOk; a zero is always +0
};

// The value of a scanned number, or why it has none. Inline (below), so that
// the reader's loop converts the usual number without a call.
NumberReading convertNumber(const NumberScan& number);

// convertNumber for a nonzero number beyond Clinger's step: the range rules
// and std::from_chars. Only convertNumber calls it; the scan's parts come
// apart, in registers, so that the scan never needs to be in memory.
NumberReading convertBeyondExactStep(std::uint64_t mantissa, std::int64_t exponent, bool negative);

// Reads a whole number text, such as "1.5D-3", "+7" or "2-3": the tokenizer's
// scan of it, then convertNumber. Malformed unless the number's text is all of
// `text`.
NumberReading readNumberText(std::string_view text);

namespace number_conversion {

// Bounds of Clinger's step: every integer up to 2^53 and every power of ten up
// to 10^22 is exact in a double.
inline constexpr std::uint64_t kLargestExactMantissa = std::uint64_t{1} << 53;
inline constexpr std::int64_t kLargestExactPower = 22;

}  // namespace number_conversion

inline NumberReading convertNumber(const NumberScan& number) {
  using namespace number_conversion;
  if (number.wellFormed && number.exponent == 0) {
    // A whole number: its 17 digits at most lie below 2^63, and the one
    // conversion of such an integer rounds correctly, to the double
    // std::from_chars gives; 0.0 - makes a zero +0, "-0" too.
    const auto magnitude = static_cast<double>(static_cast<std::int64_t>(number.mantissa));
    return {NumberStatus::kOk, number.negative ? 0.0 - magnitude : magnitude};
  }
  // 1 <= mantissa <= 2^53 and -22 <= exponent <= 22, each in one unsigned
  // comparison: the usual number passes three tests.
  const std::uint64_t mantissaLess1 = number.mantissa - 1;
  const auto exponentOffset = static_cast<std::uint64_t>(number.exponent + kLargestExactPower);
  if (!number.wellFormed || mantissaLess1 >= kLargestExactMantissa ||
      exponentOffset > 2 * kLargestExactPower) {
    if (!number.wellFormed) return {NumberStatus::kMalformed, 0.0};
    if (number.mantissa == 0) return {NumberStatus::kOk, 0.0};  // -0 too: a zero is +0
    return convertBeyondExactStep(number.mantissa, number.exponent, number.negative);
  }
  // Clinger: both operands are exact, so the one operation rounds the exact
  // value once, correctly, to the double std::from_chars gives. Such a value
  // lies between 1E-22 and 2^53 x 1E22, well inside the range.
  const auto mantissa = static_cast<double>(number.mantissa);
  const double magnitude =
      number.exponent >= 0
          ? mantissa * kExactPowersOfTen[static_cast<std::size_t>(number.exponent)]
          : mantissa / kExactPowersOfTen[static_cast<std::size_t>(-number.exponent)];
  return {NumberStatus::kOk, number.negative ? -magnitude : magnitude};
}

}  // namespace jkspecies
