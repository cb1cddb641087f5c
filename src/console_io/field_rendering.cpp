#include "console_io/field_rendering.h"

#include <array>
#include <charconv>

namespace jkspecies {

namespace rendering_detail {

// Enough for the digits of any finite double rounded to an integer.
constexpr std::size_t kMaxDigits = 330;

void renderFromExactDigits(double value, double scaled, DecimalShape shape, char* out) {
  // An integer already: its digits are the exact ones, with no rounding left.
  std::array<char, kMaxDigits> digits;
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), scaled,
                                     std::chars_format::fixed, 0);
  const std::string_view text(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
  placeDecimal(TextDigits(text, shape.decimals), std::signbit(value), shape, out);
}

}  // namespace rendering_detail

}  // namespace jkspecies
