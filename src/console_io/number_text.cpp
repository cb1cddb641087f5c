#include "console_io/number_text.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "console_io/decimal_digits.h"
#include "console_io/value_tokenizer.h"

namespace jkspecies {

namespace {

constexpr std::int64_t kSmallestExponent = -308;  // 1E-308 is the least magnitude
constexpr std::int64_t kLargestExponent = 308;
// The largest accepted magnitude, 1.797693134862315E+308, as 17 digits.
constexpr std::uint64_t kLargestDigits = 17976931348623150;

// Digits of a nonzero mantissa of at most 17.
std::int64_t digitCount(std::uint64_t mantissa) {
  std::size_t count = 1;
  while (count < kIntegerPowersOfTen.size() && mantissa >= kIntegerPowersOfTen[count]) ++count;
  return static_cast<std::int64_t>(count);
}

bool isInRange(std::uint64_t mantissa, std::int64_t exponent) {
  const std::int64_t digits = digitCount(mantissa);
  // The exponent of the first digit: the value is d1.d2... x 10^this.
  const std::int64_t scientific = exponent + digits - 1;
  if (scientific < kSmallestExponent || scientific > kLargestExponent) return false;
  if (scientific < kLargestExponent) return true;
  const auto padding = static_cast<std::size_t>(kSignificantDigits - digits);
  return mantissa * kIntegerPowersOfTen[padding] <= kLargestDigits;
}

}  // namespace

// The range rules, then mantissa x 10^exponent rounded once, as
// std::from_chars rounds, through "<mantissa>e<exponent>".
NumberReading convertBeyondExactStep(std::uint64_t mantissa, std::int64_t exponent, bool negative) {
  if (!isInRange(mantissa, exponent)) return {NumberStatus::kOutOfRange, 0.0};
  // 20 characters hold every 64-bit mantissa, 20 more the 'e' and any exponent.
  std::array<char, 40> text;
  char* out = std::to_chars(text.data(), text.data() + 20, mantissa).ptr;
  *out++ = 'e';
  out = std::to_chars(out, text.data() + text.size(), exponent).ptr;
  double value = 0.0;
  std::from_chars(text.data(), out, value);
  return {NumberStatus::kOk, negative ? -value : value};
}

NumberReading readNumberText(std::string_view text) {
  NumberScan number;
  if (scanNumber(text, number) != text.size()) return {NumberStatus::kMalformed, 0.0};
  return convertNumber(number);
}

}  // namespace jkspecies
