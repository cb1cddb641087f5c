#include "console_io/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

// Random plain and exponent spellings of up to 17 digits, from a fixed seed.
TEST(AgreesWithFromCharsTest, RandomSpellings) {
  std::mt19937_64 random(20240611);
  const auto digits = [&](std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 100000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::uint64_t length = 1 + random() % 17;
    const std::uint64_t point = random() % (length + 1);  // digits before the point
    text += digits(point);
    if (point < length || random() % 2 == 0) {
      text += '.';
      text += digits(length - point);
    }
    if (random() % 3 == 0) {
      text += random() % 2 == 0 ? "e-" : "e";
      text += std::to_string(random() % 40);
    }
    expectSameAsFromChars(text);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace jkspecies
