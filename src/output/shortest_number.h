// Numbers for machine-readable output: the shortest text that reads back as
// the same double, so that R and Python get exactly the values computed.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace jkspecies {

inline void appendShortest(std::string& out, double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

inline void appendInteger(std::string& out, std::int64_t value) {
  char text[24];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

}  // namespace jkspecies
