// The shortest text of a number against std::to_chars, whose plain form it
// must write byte for byte (fixed or exponential, whichever is shorter), and
// the integers' text.
#include "base/shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace jkspecies {
namespace {

// The longest plain text of a double, such as -2.2250738585072014e-308, has 24 characters, so 64
// suffice and the error code needs no look.
std::string referenceText(double value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The writer returns the end of its text, so the string is built from two pointers and no
// terminating zero is needed.
std::string writtenText(double value) {
  char text[kShortestCapacity];
  return {text, writeShortest(text, value)};
}

// The values where the text changes shape: signed zeros, the ends of the
// range, powers of ten (and their neighbours) where fixed and exponential
// trade places, whole numbers with and without ending zeros, beyond 2^53.
std::vector<double> edgeValues() {
  using Limits = std::numeric_limits<double>;
  // 9007199254740993.0 is 2^53 + 1, which no double holds: it rounds to the even neighbour
  // 9007199254740992.
  std::vector<double> values = {0.0,
                                -0.0,
                                Limits::denorm_min(),
                                -Limits::denorm_min(),
                                Limits::min(),
                                Limits::max(),
                                -Limits::max(),
                                Limits::epsilon(),
                                Limits::infinity(),
                                -Limits::infinity(),
                                Limits::quiet_NaN(),
                                0.1,
                                0.001,
                                1.5e-7,
                                1e20,
                                0.05000000074505805,
                                9007199254740992.0,
                                9007199254740993.0,
                                18446744073709551616.0,
                                12345678901234567890.0,
                                1e15 - 1,
                                -1e15 + 1};
  // The powers run past both ends of the range on purpose: 10^-325 underflows to zero and 10^309
  // overflows to infinity.
  for (int power = -325; power <= 309; ++power) {
    const double ten = std::pow(10.0, power);
    // The multiples move the point where the shapes trade places: 12 x 10^5 is 1200000, as long as
    // 1.2e+06, and a tie stays fixed; 12 x 10^6 is one character longer than 1.2e+07 and turns
    // exponential.
    for (const double value : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, Limits::max()),
                               1.5 * ten, 12.0 * ten, 99999.0 * ten, 123456.0 * ten}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  return values;
}

TEST(ShortestNumberTest, WritesWhatToCharsWritesAtTheEdges) {
  for (const double value : edgeValues()) {
    // Texts are compared, not values, so NaN and -0.0 are checked like the rest.
    EXPECT_EQ(writtenText(value), referenceText(value)) << std::hexfloat << value;
  }
}

TEST(ShortestNumberTest, WritesWhatToCharsWritesForWholeNumbers) {
  int mismatches = 0;
  const auto check = [&mismatches](double value) {
    // Every mismatch is counted but only the first ten are printed, so a broken writer does not
    // flood the log; the total is asserted at the end.
    if (writtenText(value) != referenceText(value) && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << writtenText(value) << " against "
                    << referenceText(value);
    }
  };
  for (std::int64_t whole = -300000; whole <= 300000; ++whole) check(static_cast<double>(whole));
  for (std::int64_t step = 0; step < 100000; ++step) {
    // Up to 2^53 every whole number is a double; from there to 2^54 only the even ones are, hence
    // the step of two on the next line.
    check(static_cast<double>((std::int64_t{1} << 53) - step));
    check(static_cast<double>((std::int64_t{1} << 53) + 2 * step));
    check(static_cast<double>(step * 1000003));
    // Multiples of 100000 end in at least five zeros, where the exponential form can win.
    check(static_cast<double>(step * 100000));
  }
  EXPECT_EQ(mismatches, 0);
}

// A few million doubles of every exponent: bit patterns from a fixed seed,
// and as many whole numbers of every size.
TEST(ShortestNumberTest, WritesWhatToCharsWritesForRandomBitPatterns) {
  std::mt19937_64 random(20261230);
  int mismatches = 0;
  for (int i = 0; i < 2000000; ++i) {
    const std::uint64_t bits = random();
    const double pattern = std::bit_cast<double>(bits);
    // The low six bits choose a shift of 0 to 63, so the whole numbers come in every length; the
    // shift is arithmetic and keeps the sign.
    const double whole = static_cast<double>(static_cast<std::int64_t>(bits) >> (bits % 64));
    for (const double value : {pattern, whole}) {
      if (writtenText(value) != referenceText(value) && ++mismatches <= 10) {
        ADD_FAILURE() << std::hexfloat << value << ": " << writtenText(value) << " against "
                      << referenceText(value);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The shorter form wins and a tie goes to fixed: 100000 has six characters against five of 1e+05,
// while 10000 and 1e+04 both have five.
TEST(ShortestNumberTest, ShapesOfTheText) {
  EXPECT_EQ(shortestText(1e20), "1e+20");
  EXPECT_EQ(shortestText(1.5e-7), "1.5e-07");
  EXPECT_EQ(shortestText(123456.0), "123456");
  EXPECT_EQ(shortestText(100000.0), "1e+05");
  EXPECT_EQ(shortestText(10000.0), "10000");
  EXPECT_EQ(shortestText(0.001), "0.001");
  EXPECT_EQ(shortestText(-0.0), "-0");
  EXPECT_EQ(shortestText(-2.2250738585072014e-308), "-2.2250738585072014e-308");
}

TEST(ShortestNumberTest, IntegersEndToEnd) {
  using Limits = std::numeric_limits<std::int64_t>;
  // The minimum is the case to watch: its magnitude is one more than the maximum, so negating it
  // as a signed number would overflow.
  for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{7},
                                   std::int64_t{1234567890}, Limits::max(), Limits::min()}) {
    char text[kIntegerCapacity];
    std::string written;
    appendInteger(written, value);
    EXPECT_EQ(std::string(text, writeInteger(text, value)), std::to_string(value));
    EXPECT_EQ(written, std::to_string(value));
  }
}

}  // namespace
}  // namespace jkspecies
