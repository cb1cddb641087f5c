// The sizes of the console's records: the most characters in one input or
// output line, and the title field. Kept apart from the reader and the writer
// so that code which only holds a title needs neither.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace jkspecies {

// The most characters in one input or output line.
inline constexpr std::size_t kRecordCapacity = 1024;

// The length of the title field.
inline constexpr std::size_t kTitleLength = 80;
using Title = std::array<char, kTitleLength>;

// A title without the blanks (spaces and tabs) that end it.
// A loop of its own, eight spaces at a time: find_last_not_of calls memchr
// once per blank, and a title of a few letters ends in some seventy of them.
inline std::string_view trimmedTitle(std::string_view title) {
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
  std::size_t end = title.size();
  for (std::uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, title.data() + end - 8, 8);
    if (word != kEightSpaces) break;
  }
  while (end > 0 && (title[end - 1] == ' ' || title[end - 1] == '\t')) --end;
  return title.substr(0, end);
}

}  // namespace jkspecies
