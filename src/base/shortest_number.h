// The shortest decimal text that reads back as the same double: how every
// number goes out where it must be read again exactly (machine-readable
// results, the values that messages quote), so that R, Python and a reader of
// a message get exactly the value computed.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jkspecies {

// Enough room for any double's shortest text, "-2.2250738585072014e-308".
inline constexpr std::size_t kShortestCapacity = 32;

// Writes the text of `value` from `first`, which has room for
// kShortestCapacity bytes; returns the end of the text.
inline char* writeShortest(char* first, double value) {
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
