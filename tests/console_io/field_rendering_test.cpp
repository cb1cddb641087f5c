#include "console_io/field_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace jkspecies {
namespace {

std::string decimal(double value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), '?');
  renderDecimal(value, DecimalShape{field.size(), static_cast<std::size_t>(decimals)},
                field.data());
  return field;
}

std::string integer(std::int32_t value, int width, int minimumDigits) {
  std::string field(static_cast<std::size_t>(width), '?');
  renderInteger(value, IntegerShape{field.size(), static_cast<std::size_t>(minimumDigits)},
                field.data());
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

const DecimalCase kReportColumns[] = {
    DecimalCase{0.5, 10, 4, "    0.5000"},
    DecimalCase{-0.5, 10, 4, "   -0.5000"},
    DecimalCase{-0.00004, 10, 4, "    0.0000"},
    DecimalCase{-0.0, 10, 4, "    0.0000"},
    DecimalCase{0.03125, 10, 4, "    0.0312"},
    DecimalCase{0.03135, 10, 4, "    0.0314"},
    DecimalCase{123.45678, 12, 4, "    123.4568"},
    DecimalCase{9999999.99994, 12, 4, "9999999.9999"},
    DecimalCase{10000000, 12, 4, "************"},
    DecimalCase{-999999.9999, 12, 4, "-999999.9999"},
    DecimalCase{-1000000, 12, 4, "************"},
    DecimalCase{46, 7, 0, "    46."},
    DecimalCase{44.5, 7, 0, "    44."},
    DecimalCase{45.5, 7, 0, "    46."},
    DecimalCase{-0.3, 7, 0, "     0."},
    DecimalCase{-0.7, 7, 0, "    -1."},
    DecimalCase{0.0, 7, 0, "     0."},
    DecimalCase{123456.4, 7, 0, "123456."},
    DecimalCase{999999.4, 7, 0, "999999."},
    DecimalCase{999999.5, 7, 0, "*******"},
    DecimalCase{-99999.4, 7, 0, "-99999."},
    DecimalCase{-123456.4, 7, 0, "*******"},
    DecimalCase{99999.99994, 10, 4, "99999.9999"},
    DecimalCase{-9999.99994, 10, 4, "-9999.9999"},
    DecimalCase{-10000, 10, 4, "**********"},
    DecimalCase{1e300, 12, 4, "************"},
    DecimalCase{-1e308, 10, 4, "**********"},
    DecimalCase{4.9e-324, 10, 4, "    0.0000"},
    DecimalCase{kInf, 10, 4, "       inf"},
    DecimalCase{-kInf, 10, 4, "      -inf"},
    DecimalCase{std::numeric_limits<double>::quiet_NaN(), 10, 4, "       nan"},
    DecimalCase{kNegativeNaN, 10, 4, "      -nan"},
    DecimalCase{kInf, 2, 0, "**"}};
INSTANTIATE_TEST_SUITE_P(ReportColumns, DecimalFieldTest, testing::ValuesIn(kReportColumns));

// The "0" before "." takes a spare column only; an exact fit goes without it.
const DecimalCase kNarrowFields[] = {
    DecimalCase{0.5, 5, 4, ".5000"}, DecimalCase{0.5, 6, 4, "0.5000"},
    DecimalCase{-0.5, 6, 4, "-.5000"}, DecimalCase{-0.5, 7, 4, "-0.5000"},
    DecimalCase{0.5, 4, 4, "****"}, DecimalCase{7, 2, 0, "7."}, DecimalCase{0.2, 2, 0, "0."},
    DecimalCase{0.2, 1, 0, "*"}, DecimalCase{1.25, 24, 20, "  1.25000000000000000000"},
    // The scaled product is rounded to double before its digits are taken.
    DecimalCase{1e20, 30, 4, "     99999999999999998322.2784"}, DecimalCase{0.25, 6, 1, "   0.2"},
    DecimalCase{0.35, 6, 1, "   0.4"}};
INSTANTIATE_TEST_SUITE_P(NarrowFields, DecimalFieldTest, testing::ValuesIn(kNarrowFields));

// Ties to even at the last place shown, the digits of large scaled values on
// both sides of 2^64, and zero padding up to 22 decimals.
const DecimalCase kRoundingAndDigits[] = {
    DecimalCase{0.5, 7, 0, "     0."},
    DecimalCase{1.5, 7, 0, "     2."},
    DecimalCase{2.5, 7, 0, "     2."},
    DecimalCase{3.5, 7, 0, "     4."},
    DecimalCase{0.00125, 10, 4, "    0.0012"},
    DecimalCase{0.00135, 10, 4, "    0.0014"},
    DecimalCase{2.00005, 10, 4, "    2.0000"},
    DecimalCase{0.0, 2, 0, "0."},
    DecimalCase{0.0, 1, 4, "*"},
    DecimalCase{-0.4, 3, 0, " 0."},
    DecimalCase{-0.0001, 7, 4, "-0.0001"},
    DecimalCase{-0.0001, 6, 4, "-.0001"},
    DecimalCase{-0.0001, 5, 4, "*****"},
    DecimalCase{99.99995, 8, 4, "100.0000"},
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
    DecimalCase{123.456, 24, 20, "123.45600000000000000000"}};
INSTANTIATE_TEST_SUITE_P(RoundingAndDigits, DecimalFieldTest,
                         testing::ValuesIn(kRoundingAndDigits));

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

// The integer rule one string operation at a time: the digits (none for
// zero), zero-padded, the sign, right-justified or asterisks.
std::string referenceInteger(std::int32_t value, std::size_t width, std::size_t minimumDigits) {
  const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : value;
  std::string digits = magnitude == 0 ? "" : std::to_string(magnitude);
  if (digits.size() < minimumDigits) digits.insert(0, minimumDigits - digits.size(), '0');
  const std::string text = (value < 0 ? "-" : "") + digits;
  return text.size() <= width ? std::string(width - text.size(), ' ') + text
                              : std::string(width, '*');
}

// A shape known while compiling and the same shape given at run time both
// follow the reference: every value near zero and near the edges of the
// digits' groups of four, and the extremes, in fields narrower and wider than
// a group.
template <std::size_t kWidth, std::size_t kMinimumDigits>
void expectIntegerShapeFollowsReference() {
  std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  for (const std::int32_t edge : {0, 10, 100, 1000, 10000, 100000, 10000000, 100000000}) {
    for (std::int32_t value = edge - 150; value <= edge + 150; ++value) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (const std::int32_t value : values) {
    const std::string expected = referenceInteger(value, kWidth, kMinimumDigits);
    std::string fixed(kWidth, '?');
    renderInteger(value, FixedIntegerShape<kWidth, kMinimumDigits>{}, fixed.data());
    EXPECT_EQ(fixed, expected) << value << " in I" << kWidth << "." << kMinimumDigits;
    std::string runTime(kWidth, '?');
    renderInteger(value, IntegerShape{kWidth, kMinimumDigits}, runTime.data());
    EXPECT_EQ(runTime, expected) << value << " in I" << kWidth << "." << kMinimumDigits
                                 << ", given at run time";
  }
}

TEST(IntegerFieldShapesTest, FollowTheReference) {
  expectIntegerShapeFollowsReference<4, 1>();  // the report's orders
  expectIntegerShapeFollowsReference<4, 3>();
  expectIntegerShapeFollowsReference<1, 1>();
  expectIntegerShapeFollowsReference<2, 0>();
  expectIntegerShapeFollowsReference<3, 0>();
  expectIntegerShapeFollowsReference<6, 5>();
  expectIntegerShapeFollowsReference<8, 2>();
  expectIntegerShapeFollowsReference<9, 1>();
  expectIntegerShapeFollowsReference<11, 1>();
  expectIntegerShapeFollowsReference<14, 12>();
}

// The decimal rendering against a reference written to be obviously right
// rather than fast: the exact decimal expansion of |value| x 10^decimals (the
// product rounded to double, as the rule says), from std::to_chars with as
// many decimals as the product has binary places (so that nothing is rounded
// there), rounded half to even by hand on its digits, then laid out by the
// field's rules one string operation at a time.
std::string referenceDecimal(double value, std::size_t width, std::size_t decimals) {
  const auto fit = [width](const std::string& text) {
    return text.size() <= width ? std::string(width - text.size(), ' ') + text
                                : std::string(width, '*');
  };
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return fit(sign + "nan");
  if (std::isinf(value)) return fit(sign + "inf");
  double power = 1.0;  // exact: every power of ten up to 10^22 is
  for (std::size_t i = 0; i < decimals; ++i) power *= 10.0;
  const double product = std::fabs(value) * power;
  if (std::isinf(product)) return std::string(width, '*');
  int exponent = 0;
  std::frexp(product, &exponent);  // product = m 2^exponent, 1/2 <= m < 1
  const int places = std::max(0, 53 - exponent);
  std::array<char, 2400> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), product,
                                     std::chars_format::fixed, places);
  const std::string expansion(buffer.data(), written.ptr);
  const std::size_t point = std::min(expansion.find('.'), expansion.size());
  std::string digits = expansion.substr(0, point);  // the integer part of the product
  const std::string rest = point < expansion.size() ? expansion.substr(point + 1) : "";
  bool up = false;
  if (!rest.empty() && rest[0] != '5') {
    up = rest[0] > '5';
  } else if (!rest.empty()) {  // half, or more than half
    up = rest.find_first_not_of('0', 1) != std::string::npos || (digits.back() - '0') % 2 == 1;
  }
  if (up) {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[at - 1];
    }
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (digits.size() < decimals + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string integer = digits.substr(0, digits.size() - decimals);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  const std::string fraction = digits.substr(digits.size() - decimals);
  const std::string shownSign = zero ? "" : sign;
  if (integer.empty() && decimals == 0) integer = "0";  // a number shows a digit
  std::string text = shownSign + integer + "." + fraction;
  if (integer.empty() && text.size() < width) text = shownSign + "0." + fraction;
  return fit(text);
}

// The values the sweep draws: the ties and near ties of the last decimal
// shown, the edges where a field fills up, plain magnitudes, and every bit
// pattern (infinities, NaNs, subnormals, the largest doubles).
double drawValue(std::mt19937_64& random, std::size_t width, std::size_t decimals) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> smallInt(0, 12);
  const double power = std::pow(10.0, static_cast<double>(decimals));
  double value = 0.0;
  switch (kind(random)) {
    case 0:
    case 1: {  // half a unit of the last decimal past a whole number of them
      const auto digits = static_cast<double>(smallInt(random));
      const auto units =
          std::floor(std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, digits));
      value = (units + 0.5) / power;
      break;
    }
    case 2: {  // a multiple of a power of two: exact ties where the product is
      const auto numerator = static_cast<double>(random() % 100000);
      value = std::ldexp(numerator, -smallInt(random));
      break;
    }
    case 3: {  // the edge of the field: the largest integer part that fits
      const int room =
          static_cast<int>(width) - static_cast<int>(decimals) - 1 - smallInt(random) % 3;
      value = std::pow(10.0, std::clamp(room, -5, 300)) - 0.5 / power;
      break;
    }
    case 4:
      value = std::bit_cast<double>(random());
      break;
    default: {  // magnitudes from 10^-8 to 10^14
      const double exponent = std::ldexp(static_cast<double>(random() >> 11), -53) * 22.0 - 8.0;
      value = std::pow(10.0, exponent);
    }
  }
  // A few units in the last place either way, then either sign.
  const int nudge = static_cast<int>(random() % 7) - 3;
  for (int i = 0; i < std::abs(nudge); ++i) {
    value = std::nextafter(value, nudge < 0 ? 0.0 : std::numeric_limits<double>::infinity());
  }
  return random() % 2 == 0 ? value : -value;
}

template <typename Shape>
std::string renderedDecimal(double value, Shape shape) {
  std::string field(shape.width, '?');
  renderDecimal(value, shape, field.data());
  return field;
}

// The cases of the sweep: JKSPECIES_RENDERING_CASES when set (the long sweep,
// e.g. 1000000000), else two million, a few seconds in a release build.
std::uint64_t sweepCases() {
  const char* cases = std::getenv("JKSPECIES_RENDERING_CASES");
  return cases != nullptr ? std::strtoull(cases, nullptr, 10) : 2'000'000;
}

TEST(DecimalRenderingSweep, AgreesWithTheExactReference) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::size_t> anyWidth(0, 40);
  std::uniform_int_distribution<std::size_t> anyDecimals(0, 22);
  const std::uint64_t cases = sweepCases();
  std::uint64_t failures = 0;
  for (std::uint64_t i = 0; i < cases && failures < 10; ++i) {
    // The report's columns as the layouts instantiate them, and any other shape.
    const auto shapeKind = static_cast<int>(i % 4);
    DecimalShape shape{anyWidth(random), anyDecimals(random)};
    if (shapeKind == 0) shape = {7, 0};
    if (shapeKind == 1) shape = {12, 4};
    if (shapeKind == 2) shape = {10, 4};
    const double value = drawValue(random, shape.width, shape.decimals);
    std::string actual;
    switch (shapeKind) {
      case 0:
        actual = renderedDecimal(value, FixedDecimalShape<7, 0>{});
        break;
      case 1:
        actual = renderedDecimal(value, FixedDecimalShape<12, 4>{});
        break;
      case 2:
        actual = renderedDecimal(value, FixedDecimalShape<10, 4>{});
        break;
      default:
        actual = renderedDecimal(value, shape);
    }
    const std::string expected = referenceDecimal(value, shape.width, shape.decimals);
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << "case " << i << ": " << std::hexfloat << value << std::defaultfloat << " ("
                    << value << ") in F" << shape.width << "." << shape.decimals << ": \"" << actual
                    << "\", expected \"" << expected << "\"";
    }
  }
}

// The reference itself, on the cases the tables above spell out.
TEST(DecimalRenderingSweep, ReferenceAgreesWithTheTables) {
  using Table = std::span<const DecimalCase>;
  for (const Table table :
       {Table(kReportColumns), Table(kNarrowFields), Table(kRoundingAndDigits)}) {
    for (const DecimalCase& c : table) {
      EXPECT_EQ(referenceDecimal(c.value, static_cast<std::size_t>(c.width),
                                 static_cast<std::size_t>(c.decimals)),
                c.field)
          << c.value << " in F" << c.width << "." << c.decimals;
    }
  }
}

}  // namespace
}  // namespace jkspecies
