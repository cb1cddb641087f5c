#include "console_io/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace jkspecies {
namespace {

struct NumberCase {
  std::string_view text;
  NumberStatus status;
  double value;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) {
  return out << '"' << c.text << '"';
}

class NumberTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, ReadsShapeRangeAndValue) {
  const NumberCase& c = GetParam();
  const NumberReading reading = readNumberText(c.text);
  ASSERT_EQ(reading.status, c.status);
  if (c.status == NumberStatus::kOk) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.value), std::bit_cast<std::uint64_t>(c.value))
        << reading.value << " versus " << c.value;
  }
}

constexpr NumberStatus kOk = NumberStatus::kOk;
constexpr NumberStatus kBad = NumberStatus::kMalformed;
constexpr NumberStatus kRange = NumberStatus::kOutOfRange;

INSTANTIATE_TEST_SUITE_P(
    Shapes, NumberTextTest,
    testing::Values(
        NumberCase{"150", kOk, 150.0}, NumberCase{"1.5E2", kOk, 150.0},
        NumberCase{"1.5e2", kOk, 150.0}, NumberCase{"1.5D2", kOk, 150.0},
        NumberCase{"1.5d2", kOk, 150.0}, NumberCase{"1.5Q2", kOk, 150.0},
        NumberCase{"1.5q+2", kOk, 150.0}, NumberCase{"1.5+2", kOk, 150.0},
        NumberCase{"1.5-2", kOk, 0.015}, NumberCase{"1.5E-2", kOk, 0.015},
        NumberCase{".5", kOk, 0.5}, NumberCase{"5.", kOk, 5.0}, NumberCase{"+7", kOk, 7.0},
        NumberCase{"-7.25", kOk, -7.25}, NumberCase{"-.5e1", kOk, -5.0},
        NumberCase{"0012.50", kOk, 12.5}, NumberCase{"0.000123", kOk, 0.000123},
        NumberCase{"-0", kOk, 0.0}, NumberCase{"-0.0E5", kOk, 0.0}, NumberCase{"0.", kOk, 0.0},
        NumberCase{"0E-2147483648", kOk, 0.0}, NumberCase{"0E2147483647", kOk, 0.0},
        NumberCase{"1E0000000000000000000", kOk, 1.0}, NumberCase{"", kBad, 0},
        NumberCase{"abc", kBad, 0}, NumberCase{"E5", kBad, 0}, NumberCase{"1E", kBad, 0},
        NumberCase{"1E+", kBad, 0}, NumberCase{"1+", kBad, 0}, NumberCase{".", kBad, 0},
        NumberCase{"+", kBad, 0}, NumberCase{"-.", kBad, 0}, NumberCase{"1.5.2", kBad, 0},
        NumberCase{"12ab", kBad, 0}, NumberCase{"1E5x", kBad, 0}, NumberCase{"1E2.5", kBad, 0},
        NumberCase{"++1", kBad, 0}, NumberCase{"1e--2", kBad, 0}, NumberCase{"1*2", kBad, 0},
        NumberCase{"0E2147483648", kBad, 0}, NumberCase{"1E-2147483649", kBad, 0},
        NumberCase{"1E99999999999999999999", kBad, 0}, NumberCase{"1 2", kBad, 0}));

// Only 17 significant digits count, and those after them are dropped, never
// rounded into the last digit kept.
INSTANTIATE_TEST_SUITE_P(
    SignificantDigits, NumberTextTest,
    testing::Values(NumberCase{"1.23456789012345678", kOk, 1.2345678901234567},
                    // Past the halfway point between 1 and the next double, but only
                    // beyond the 17th digit: the value stays 1.
                    NumberCase{"1.00000000000000011102230246251566", kOk, 1.0},
                    NumberCase{"1.0000000000000002", kOk, 1.0000000000000002},
                    NumberCase{"123456789012345678901", kOk, 1.2345678901234567e20},
                    NumberCase{"0.0000123456789012345679", kOk, 1.2345678901234567e-5},
                    NumberCase{"9007199254740993", kOk, 9007199254740992.0},
                    NumberCase{"12345678901234567999E-3", kOk, 12345678901234567.0}));

INSTANTIATE_TEST_SUITE_P(
    Range, NumberTextTest,
    testing::Values(NumberCase{"1E400", kRange, 0}, NumberCase{"1E-400", kRange, 0},
                    NumberCase{"-1E309", kRange, 0}, NumberCase{"1E309", kRange, 0},
                    NumberCase{"1.797693134862316E308", kRange, 0},
                    NumberCase{"1.7976931348623157E308", kRange, 0},
                    NumberCase{"9.99E308", kRange, 0},
                    NumberCase{"0.99999999999999999999E-308", kRange, 0},
                    NumberCase{"9.9999999999999999E-309", kRange, 0},
                    NumberCase{"1E-2147483648", kRange, 0}, NumberCase{"1E2147483647", kRange, 0},
                    NumberCase{"1.797693134862315E308", kOk, 1.797693134862315e308},
                    NumberCase{"-1.7976931348623150999E+308", kOk, -1.797693134862315e308},
                    NumberCase{"1E-308", kOk, 1e-308}, NumberCase{"0.1E-307", kOk, 1e-308},
                    NumberCase{"-2.5E-308", kOk, -2.5e-308}, NumberCase{"1E308", kOk, 1e308}));

// What std::from_chars makes of a text that it reads whole: a leading "+" is
// dropped first, and a zero is +0 as readNumberText gives it.
double fromChars(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = -1.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ec, std::errc{}) << text;
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value == 0.0 ? 0.0 : value;
}

void expectSameAsFromChars(std::string_view text) {
  const NumberReading reading = readNumberText(text);
  ASSERT_EQ(reading.status, kOk) << text;
  const double expected = fromChars(text);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.value), std::bit_cast<std::uint64_t>(expected))
      << '"' << text << "\": " << reading.value << " versus " << expected;
}

class AgreesWithFromCharsTest : public testing::TestWithParam<std::string_view> {};

TEST_P(AgreesWithFromCharsTest, GivesTheCorrectlyRoundedDouble) {
  expectSameAsFromChars(GetParam());
}

// Both sides of the bounds of conversion in one rounding step: mantissas
// around 2^53, powers of ten around 10^22, 17 digits and more with zeros; and
// decimals that no double holds exactly. (Beyond 17 significant digits the
// digits dropped make the difference, as the SignificantDigits cases show.)
INSTANTIATE_TEST_SUITE_P(
    Bounds, AgreesWithFromCharsTest,
    testing::Values("0.1", "0.3", "4.35", "2.675", "-7.25", "+7.25", "-0.0", "000.000", "5.", ".5",
                    "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740995",
                    "-9007199254740993", "900719925474099.3", "900719925474099.5",
                    "123456789012345.6", "1234567890123456.7", "0.0000000000000000001",
                    "0.00000000000000000001", "1000000000000000000", "9999999999999999999",
                    "99999999999999999999", "18446744073709551615", "18446744073709551617", "1e22",
                    "1e23", "1e-22", "1e-23", "9007199254740992e22", "9007199254740993e22",
                    "9007199254740992e-22", "4.5e-5", "1.5e-10", "-2.5e+15", "7e0", "0.001e3",
                    "123456789e-30", "0000000000000000000000012.5"));

// The hard cases once more against their correctly rounded doubles, written
// out bit for bit, so that they do not rest on the library's reading alone.
TEST(AgreesWithFromCharsTest, HardCasesHaveTheirKnownBits) {
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"1e23", 0x44b52d02c7e14af6U},
      {"1e-23", 0x3b282db34012b251U},
      {"9007199254740993", 0x4340000000000000U},  // the tie goes to even
      {"9007199254740993e22", 0x47d0f0cf064dd593U},
      {"0.1", 0x3fb999999999999aU},
  };
  for (const auto& [text, bits] : cases) {
    const NumberReading reading = readNumberText(text);
    ASSERT_EQ(reading.status, kOk) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.value), bits) << text;
  }
}

// A number text in its parts, for the random sweep below.
struct Spelling {
  std::string sign;      // "", "+" or "-"
  std::string integer;   // digits before the point
  std::string fraction;  // digits after it
  bool point = false;    // a point is written
  std::string marker;    // "", an exponent letter, or "+" / "-" alone
  std::string exponent;  // the exponent as written after the marker
  std::int64_t exponentValue = 0;

  std::string text() const {
    return sign + integer + (point ? "." : "") + fraction + marker + exponent;
  }
};

// The reference, written the plain way: the digits past the 17th significant
// one turned to zeros, the range decided on the 17 digits kept by comparing
// text, and the value of the cut text as std::from_chars reads it.
NumberReading referenceReading(const Spelling& s) {
  const std::string digits = s.integer + s.fraction;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {NumberStatus::kOk, 0.0};
  const std::int64_t scientific = static_cast<std::int64_t>(s.integer.size()) -
                                  static_cast<std::int64_t>(first) - 1 + s.exponentValue;
  std::string kept = digits.substr(first, 17);
  kept.resize(17, '0');
  if (scientific < -308 || scientific > 308 ||
      (scientific == 308 && kept > std::string("17976931348623150"))) {
    return {NumberStatus::kOutOfRange, 0.0};
  }
  std::string cut = s.sign == "-" ? "-" : "";
  std::size_t significant = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i == s.integer.size()) cut += '.';
    if (i >= first) ++significant;
    cut += significant > 17 ? '0' : digits[i];
  }
  cut += "e" + std::to_string(s.exponentValue);
  double value = -1.0;
  const auto result = std::from_chars(cut.data(), cut.data() + cut.size(), value);
  EXPECT_EQ(result.ec, std::errc{}) << cut;
  return {NumberStatus::kOk, value};
}

// Random spellings from a fixed seed: up to 25 digits on either side of the
// point, so that the cut to 17 significant digits matters, leading zeros,
// every exponent spelling, and exponents small, near the ends of the range
// and far beyond them. Each must read bit for bit as the reference does.
TEST(AgreesWithFromCharsTest, RandomSpellingsCutTo17Digits) {
  std::mt19937_64 random(20240611);
  const auto below = [&](std::uint64_t n) { return random() % n; };
  const auto digits = [&](std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text;
  };
  static constexpr std::array<const char*, 6> kLetters = {"E", "e", "D", "d", "Q", "q"};
  int outOfRange = 0;
  for (int i = 0; i < 300000; ++i) {
    Spelling s;
    s.sign = below(4) == 0 ? "-" : (below(8) == 0 ? "+" : "");
    const std::uint64_t shape = below(4);
    const std::uint64_t longest = shape == 0 ? 26 : (shape == 1 ? 19 : 8);
    s.integer = (below(6) == 0 ? std::string(below(4), '0') : "") + digits(below(longest));
    s.fraction = digits(below(longest));
    if (s.integer.empty() && s.fraction.empty()) s.integer = digits(1);
    s.point = !s.fraction.empty() || below(3) == 0;
    const std::uint64_t range = below(20);
    if (range < 8) {
      s.exponentValue = 0;
    } else if (range < 14) {
      s.exponentValue = static_cast<std::int64_t>(below(61)) - 30;
    } else if (range < 19) {
      const auto near = static_cast<std::int64_t>(below(51)) + 280;
      s.exponentValue = below(2) == 0 ? near : -near;
    } else {
      const auto far = static_cast<std::int64_t>(below(2147483647));
      s.exponentValue = below(2) == 0 ? far : -far;
    }
    if (range >= 8 || below(10) == 0) {
      const bool negative = s.exponentValue < 0;
      const std::string magnitude = std::string(below(5) == 0 ? below(3) : 0, '0') +
                                    std::to_string(negative ? -s.exponentValue : s.exponentValue);
      if (below(4) == 0) {
        s.marker = negative ? "-" : "+";  // the sign alone
      } else {
        s.marker = kLetters[below(kLetters.size())];
        if (negative) {
          s.marker += "-";
        } else if (below(3) == 0) {
          s.marker += "+";
        }
      }
      s.exponent = magnitude;
    }
    const std::string text = s.text();
    const NumberReading expected = referenceReading(s);
    const NumberReading reading = readNumberText(text);
    ASSERT_EQ(reading.status, expected.status) << text;
    if (expected.status == NumberStatus::kOutOfRange) {
      ++outOfRange;
      continue;
    }
    const double wanted = expected.value == 0.0 ? 0.0 : expected.value;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(reading.value), std::bit_cast<std::uint64_t>(wanted))
        << '"' << text << "\": " << reading.value << " versus " << wanted;
  }
  // The sweep reaches both sides of the range.
  EXPECT_GT(outOfRange, 10000);
  EXPECT_LT(outOfRange, 100000);
}

}  // namespace
}  // namespace jkspecies
