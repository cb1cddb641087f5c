// The sizes of the console's records: the most characters in one input or
// output line, and the title field. Kept apart from the reader and the writer
// so that code which only holds a title needs neither.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace jkspecies {

// The most characters in one input or output line.
inline constexpr std::size_t kRecordCapacity = 1024;

// The length of the title field.
inline constexpr std::size_t kTitleLength = 80;
using Title = std::array<char, kTitleLength>;

// A title without the blanks (spaces and tabs) that end it.
inline std::string_view trimmedTitle(std::string_view title) {
  const std::size_t last = title.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : title.substr(0, last + 1);
}

}  // namespace jkspecies
