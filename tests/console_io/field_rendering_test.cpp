#include "console_io/field_rendering.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace jkspecies {
namespace {

std::string decimal(double value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), '?');
  renderDecimal(value, decimals, field);
  return field;
}

std::string integer(std::int32_t value, int width, int minimumDigits) {
  std::string field(static_cast<std::size_t>(width), '?');
  renderInteger(value, minimumDigits, field);
  return field;
}

struct DecimalCase {
  double value;
  int width;
  int decimals;
  std::string field;
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
  *out << c.value << " in F" << c.width << "." << c.decimals;
}

class DecimalFieldTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalFieldTest, Renders) {
  const DecimalCase& c = GetParam();
  EXPECT_EQ(decimal(c.value, c.width, c.decimals), c.field);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNegativeNaN = -std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    ReportColumns, DecimalFieldTest,
    testing::Values(
        DecimalCase{0.5, 10, 4, "    0.5000"}, DecimalCase{-0.5, 10, 4, "   -0.5000"},
        DecimalCase{-0.00004, 10, 4, "    0.0000"}, DecimalCase{-0.0, 10, 4, "    0.0000"},
        DecimalCase{0.03125, 10, 4, "    0.0312"}, DecimalCase{0.03135, 10, 4, "    0.0314"},
        DecimalCase{123.45678, 12, 4, "    123.4568"},
        DecimalCase{9999999.99994, 12, 4, "9999999.9999"},
        DecimalCase{10000000, 12, 4, "************"},
        DecimalCase{-999999.9999, 12, 4, "-999999.9999"},
        DecimalCase{-1000000, 12, 4, "************"}, DecimalCase{46, 7, 0, "    46."},
        DecimalCase{44.5, 7, 0, "    44."}, DecimalCase{45.5, 7, 0, "    46."},
        DecimalCase{-0.3, 7, 0, "     0."}, DecimalCase{-0.7, 7, 0, "    -1."},
        DecimalCase{0.0, 7, 0, "     0."}, DecimalCase{123456.4, 7, 0, "123456."},
        DecimalCase{999999.4, 7, 0, "999999."}, DecimalCase{999999.5, 7, 0, "*******"},
        DecimalCase{-99999.4, 7, 0, "-99999."}, DecimalCase{-123456.4, 7, 0, "*******"},
        DecimalCase{99999.99994, 10, 4, "99999.9999"},
        DecimalCase{-9999.99994, 10, 4, "-9999.9999"}, DecimalCase{-10000, 10, 4, "**********"},
        DecimalCase{1e300, 12, 4, "************"}, DecimalCase{-1e308, 10, 4, "**********"},
        DecimalCase{4.9e-324, 10, 4, "    0.0000"}, DecimalCase{kInf, 10, 4, "       inf"},
        DecimalCase{-kInf, 10, 4, "      -inf"},
        DecimalCase{std::numeric_limits<double>::quiet_NaN(), 10, 4, "       nan"},
        DecimalCase{kNegativeNaN, 10, 4, "      -nan"}, DecimalCase{kInf, 2, 0, "**"}));

// The "0" before "." takes a spare column only; an exact fit goes without it.
INSTANTIATE_TEST_SUITE_P(
    NarrowFields, DecimalFieldTest,
    testing::Values(DecimalCase{0.5, 5, 4, ".5000"}, DecimalCase{0.5, 6, 4, "0.5000"},
                    DecimalCase{-0.5, 6, 4, "-.5000"}, DecimalCase{-0.5, 7, 4, "-0.5000"},
                    DecimalCase{0.5, 4, 4, "****"}, DecimalCase{7, 2, 0, "7."},
                    DecimalCase{0.2, 2, 0, "0."}, DecimalCase{0.2, 1, 0, "*"},
                    DecimalCase{1.25, 24, 20, "  1.25000000000000000000"},
                    // The scaled product is rounded to double before its digits are taken.
                    DecimalCase{1e20, 30, 4, "     99999999999999998322.2784"},
                    DecimalCase{0.25, 6, 1, "   0.2"}, DecimalCase{0.35, 6, 1, "   0.4"}));

// Ties to even at the last place shown, the digits of large scaled values on
// both sides of 2^64, and zero padding up to 22 decimals.
INSTANTIATE_TEST_SUITE_P(
    RoundingAndDigits, DecimalFieldTest,
    testing::Values(DecimalCase{0.5, 7, 0, "     0."}, DecimalCase{1.5, 7, 0, "     2."},
                    DecimalCase{2.5, 7, 0, "     2."}, DecimalCase{3.5, 7, 0, "     4."},
                    DecimalCase{0.00125, 10, 4, "    0.0012"},
                    DecimalCase{0.00135, 10, 4, "    0.0014"},
                    DecimalCase{2.00005, 10, 4, "    2.0000"}, DecimalCase{0.0, 2, 0, "0."},
                    DecimalCase{0.0, 1, 4, "*"}, DecimalCase{-0.4, 3, 0, " 0."},
                    DecimalCase{-0.0001, 7, 4, "-0.0001"}, DecimalCase{-0.0001, 6, 4, "-.0001"},
                    DecimalCase{-0.0001, 5, 4, "*****"}, DecimalCase{99.99995, 8, 4, "100.0000"},
                    DecimalCase{9007199254740993.0, 20, 0, "   9007199254740992."},
                    DecimalCase{4503599627370495.5, 20, 0, "   4503599627370496."},
                    DecimalCase{1e19, 22, 0, " 10000000000000000000."},
                    DecimalCase{18446744073709549568.0, 22, 0, " 18446744073709549568."},
                    DecimalCase{18446744073709551616.0, 22, 0, " 18446744073709551616."},
                    DecimalCase{-18446744073709551616.0, 23, 0, " -18446744073709551616."},
                    DecimalCase{1e-3, 26, 22, "  0.0010000000000000000000"},
                    DecimalCase{1e-2, 25, 22, " 0.0100000000000000000000"},
                    DecimalCase{1e-2, 24, 22, "0.0100000000000000000000"},
                    DecimalCase{1e-2, 23, 22, ".0100000000000000000000"},
                    DecimalCase{-1e-2, 25, 22, "-0.0100000000000000000000"},
                    DecimalCase{1e5, 30, 22, " 100000.0000000000013287555072"},
                    DecimalCase{123.456, 24, 20, "123.45600000000000000000"}));

struct IntegerCase {
  std::int32_t value;
  int width;
  int minimumDigits;
  std::string field;
};

void PrintTo(const IntegerCase& c, std::ostream* out) {
  *out << c.value << " in I" << c.width << "." << c.minimumDigits;
}

class IntegerFieldTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFieldTest, Renders) {
  const IntegerCase& c = GetParam();
  EXPECT_EQ(integer(c.value, c.width, c.minimumDigits), c.field);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, IntegerFieldTest,
    testing::Values(IntegerCase{7, 4, 1, "   7"}, IntegerCase{50, 4, 1, "  50"},
                    IntegerCase{12345, 4, 1, "****"}, IntegerCase{0, 4, 1, "   0"},
                    IntegerCase{9999, 4, 1, "9999"}, IntegerCase{-999, 4, 1, "-999"},
                    IntegerCase{-1000, 4, 1, "****"}, IntegerCase{7, 4, 3, " 007"},
                    IntegerCase{-7, 4, 3, "-007"}, IntegerCase{-7, 3, 3, "***"},
                    IntegerCase{0, 4, 0, "    "},
                    IntegerCase{std::numeric_limits<std::int32_t>::min(), 11, 1, "-2147483648"}));

}  // namespace
}  // namespace jkspecies
