#include "console_io/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "console_io/decimal_digits.h"

namespace jkspecies {

namespace {

constexpr std::size_t kSignificantDigits = 17;
constexpr std::int64_t kSmallestExponent = -308;  // 1E-308 is the least magnitude
constexpr std::int64_t kLargestExponent = 308;
// The largest accepted magnitude, 1.797693134862315E+308, as 17 digits.
constexpr std::string_view kLargestDigits = "17976931348623150";
// Bounds of exact conversion: 2^53, 10^22, and the digits 64 bits always hold.
constexpr std::uint64_t kLargestExactMantissa = std::uint64_t{1} << 53;
constexpr std::int64_t kLargestExactPower = 22;
constexpr std::size_t kPlainDigits = 19;

bool isExponentLetter(char c) {
  switch (c) {
    case 'E':
    case 'e':
    case 'D':
    case 'd':
    case 'Q':
    case 'q':
      return true;
    default:
      return false;
  }
}

// A number's text reduced to its first significant digits d1 d2 ... (d1 not
// zero; none at all for a zero) and the decimal exponent of d1.
struct ScannedNumber {
  std::array<char, kSignificantDigits> digits;
  std::size_t digitCount = 0;
  std::int64_t scientificExponent = 0;  // value = d1.d2... x 10^this
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool scan(ScannedNumber& number) {
    if (position_ < text_.size() && isSign(text_[position_])) ++position_;
    std::int64_t leadingZeros = 0;  // zeros before the first significant digit
    std::size_t mantissaDigits = scanDigits(number, leadingZeros);
    const auto pointPosition = static_cast<std::int64_t>(mantissaDigits);
    if (position_ < text_.size() && text_[position_] == '.') {
      ++position_;
      mantissaDigits += scanDigits(number, leadingZeros);
    }
    if (mantissaDigits == 0) return false;
    std::int64_t exponent = 0;
    if (position_ < text_.size() && !scanExponent(exponent)) return false;
    if (position_ != text_.size()) return false;
    number.scientificExponent = pointPosition - leadingZeros - 1 + exponent;
    return true;
  }

 private:
  // Digits from the position on; the significant ones go into `number`.
  std::size_t scanDigits(ScannedNumber& number, std::int64_t& leadingZeros) {
    const std::size_t first = position_;
    while (position_ < text_.size() && isDigit(text_[position_])) {
      const char c = text_[position_++];
      if (!seenSignificant_) {
        if (c == '0') {
          ++leadingZeros;
          continue;
        }
        seenSignificant_ = true;
      }
      if (number.digitCount < kSignificantDigits) number.digits[number.digitCount++] = c;
    }
    return position_ - first;
  }

  // The exponent part: a letter and a signed integer, or a bare sign and digits.
  bool scanExponent(std::int64_t& exponent) {
    const char c = text_[position_];
    if (isExponentLetter(c)) {
      ++position_;
      if (position_ < text_.size() && isSign(text_[position_])) ++position_;
    } else if (isSign(c)) {
      ++position_;
    } else {
      return false;
    }
    const bool negative = text_[position_ - 1] == '-';
    const std::size_t first = position_;
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (position_ < text_.size() && isDigit(text_[position_])) {
      magnitude = std::min(magnitude * 10 + (text_[position_++] - '0'), kLimit + 1);
    }
    if (position_ == first) return false;
    if (magnitude > (negative ? kLimit : kLimit - 1)) return false;
    exponent = negative ? -magnitude : magnitude;
    return true;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  bool seenSignificant_ = false;
};

// Whether d1.d2... x 10^308 lies above the largest accepted magnitude.
bool exceedsLargest(const ScannedNumber& number) {
  std::array<char, kSignificantDigits> padded;
  padded.fill('0');
  std::copy_n(number.digits.begin(), number.digitCount, padded.begin());
  return std::string_view(padded.data(), padded.size()) > kLargestDigits;
}

// Clinger's fast path: a mantissa up to 2^53 is exact in a double, and so is
// a power of ten up to 10^22, so one multiplication or division rounds the
// exact value of mantissa x 10^exponent once, correctly: the double that
// std::from_chars gives. Empty where the value needs more.
std::optional<double> roundedInOneStep(std::uint64_t mantissa, std::int64_t exponent) {
  if (mantissa > kLargestExactMantissa || exponent < -kLargestExactPower ||
      exponent > kLargestExactPower) {
    return std::nullopt;
  }
  const auto mantissaValue = static_cast<double>(mantissa);
  return exponent >= 0 ? mantissaValue * kExactPowersOfTen[static_cast<std::size_t>(exponent)]
                       : mantissaValue / kExactPowersOfTen[static_cast<std::size_t>(-exponent)];
}

double convert(const ScannedNumber& number, bool negative) {
  const std::int64_t exponent =
      number.scientificExponent - static_cast<std::int64_t>(number.digitCount) + 1;
  std::uint64_t mantissa = 0;
  for (std::size_t i = 0; i < number.digitCount; ++i) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(number.digits[i] - '0');
  }
  if (const std::optional<double> magnitude = roundedInOneStep(mantissa, exponent)) {
    return negative ? -*magnitude : *magnitude;
  }
  // "<digits>e<exponent>" with the point after the last digit kept.
  std::array<char, kSignificantDigits + 32> text;
  char* out = text.data();
  if (negative) *out++ = '-';
  out = std::copy_n(number.digits.begin(), number.digitCount, out);
  *out++ = 'e';
  out = std::to_chars(out, text.data() + text.size(), exponent).ptr;
  double value = 0.0;
  std::from_chars(text.data(), out, value);
  return value;
}

}  // namespace

// One pass, and the same value as the general rules: at most 19 digits keep
// the mantissa exact in 64 bits, no significant digit is dropped where
// roundedInOneStep applies, and such a nonzero magnitude lies between 1E-19
// and 1E19, inside the range.
PlainNumberPrefix readPlainNumberPrefix(std::string_view text) {
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  const bool negative = position != end && *position == '-';
  if (position != end && isSign(*position)) ++position;
  const char* const firstDigit = position;
  std::uint64_t mantissa = 0;
  for (; position != end && isDigit(*position); ++position) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*position - '0');
  }
  const char* const point = position;
  if (position != end && *position == '.') {
    for (++position; position != end && isDigit(*position); ++position) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*position - '0');
    }
  }
  const bool hasPoint = point != position;
  const auto digits = static_cast<std::size_t>(position - firstDigit) - (hasPoint ? 1 : 0);
  // The mantissa may have wrapped beyond 19 digits: such a text is not plain.
  if (digits == 0 || digits > kPlainDigits) return {0.0, 0};
  const auto length = static_cast<std::size_t>(position - text.data());
  if (mantissa == 0) return {0.0, length};
  const auto fractionDigits = hasPoint ? static_cast<std::int64_t>(position - point - 1) : 0;
  const std::optional<double> magnitude = roundedInOneStep(mantissa, -fractionDigits);
  if (!magnitude) return {0.0, 0};
  return {negative ? -*magnitude : *magnitude, length};
}

std::optional<double> readPlainNumberText(std::string_view text) {
  const PlainNumberPrefix prefix = readPlainNumberPrefix(text);
  if (prefix.length == 0 || prefix.length != text.size()) return std::nullopt;
  return prefix.value;
}

NumberReading readNumberText(std::string_view text) {
  if (const std::optional<double> plain = readPlainNumberText(text)) {
    return {NumberStatus::kOk, *plain};
  }
  ScannedNumber number;
  if (!Scanner(text).scan(number)) return {NumberStatus::kMalformed, 0.0};
  if (number.digitCount == 0) return {NumberStatus::kOk, 0.0};
  const std::int64_t exponent = number.scientificExponent;
  if (exponent < kSmallestExponent || exponent > kLargestExponent ||
      (exponent == kLargestExponent && exceedsLargest(number))) {
    return {NumberStatus::kOutOfRange, 0.0};
  }
  return {NumberStatus::kOk, convert(number, text.front() == '-')};
}

}  // namespace jkspecies
