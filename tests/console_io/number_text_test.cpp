#include "console_io/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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

}  // namespace
}  // namespace jkspecies
