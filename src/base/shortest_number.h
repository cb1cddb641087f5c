// The shortest decimal text that reads back as the same double: how every
// number goes out where it must be read again exactly (machine-readable
// results, the values that messages quote), so that R, Python and a reader of
// a message get exactly the value computed.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jkspecies {

// Enough room for any double's shortest text, "-2.2250738585072014e-308".
inline constexpr std::size_t kShortestCapacity = 32;

// Writes the text of `value` from `first`, which has room for
// kShortestCapacity bytes; returns the end of the text.
// The text is std::to_chars's plain form; whole numbers below 10^15 take a
// shorter way to the same bytes.
inline char* writeShortest(char* first, double value) {
  // Below 10^15 a whole number's shortest digits are its digits, and fixed
  // is the form at most as long as the exponential one unless the number
  // ends in zeros and has more than five digits (100000 is "1e+05").
  if (std::fabs(value) < 1e15) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value && (whole != 0 || !std::signbit(value)) &&
        (whole % 10 != 0 || (whole < 100000 && whole > -100000))) {
      return std::to_chars(first, first + kShortestCapacity, whole).ptr;
    }
  }
  return std::to_chars(first, first + kShortestCapacity, value).ptr;
}

inline void appendShortest(std::string& out, double value) {
  char text[kShortestCapacity];
  out.append(text, writeShortest(text, value));
}

inline std::string shortestText(double value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

// Enough room for any std::int64_t, "-9223372036854775808".
inline constexpr std::size_t kIntegerCapacity = 20;

// Writes `value` in decimal from `first`, which has room for
// kIntegerCapacity bytes; returns the end of the text.
inline char* writeInteger(char* first, std::int64_t value) {
  return std::to_chars(first, first + kIntegerCapacity, value).ptr;
}

inline void appendInteger(std::string& out, std::int64_t value) {
  char text[kIntegerCapacity];
  out.append(text, writeInteger(text, value));
}

}  // namespace jkspecies
