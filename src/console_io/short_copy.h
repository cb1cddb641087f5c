// Copies and blank fills of short stretches of characters in a few fixed-size
// moves instead of calls to memcpy and memset: fields, gaps, prompts and input
// lines are a handful of characters each, and there are millions of them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace jkspecies {

namespace short_copy_detail {

inline constexpr std::size_t kShortStretch = 64;
inline constexpr std::array<char, kShortStretch> kBlanks = [] {
  std::array<char, kShortStretch> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// Copies `count` bytes, at most kShortStretch, in overlapping fixed-size moves.
[[gnu::always_inline]] inline void copyShort(const char* from, std::size_t count, char* to) {
  if (count >= 16) {
    for (std::size_t at = 0; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else {
    for (std::size_t at = 0; at < count; ++at) to[at] = from[at];
  }
}

}  // namespace short_copy_detail

// Copies `count` characters from `from` to `to`; the two must not overlap.
[[gnu::always_inline]] inline void copyShort(const char* from, std::size_t count, char* to) {
  if (count <= short_copy_detail::kShortStretch) {
    short_copy_detail::copyShort(from, count, to);
  } else {
    std::memcpy(to, from, count);
  }
}

// Writes `count` blanks from `first` on. The blanks come from constant
// storage, so that bytes stored over them soon after never wait on a load.
[[gnu::always_inline]] inline void fillBlanks(char* first, std::size_t count) {
  if (count <= short_copy_detail::kShortStretch) {
    short_copy_detail::copyShort(short_copy_detail::kBlanks.data(), count, first);
  } else {
    std::fill_n(first, count, ' ');
  }
}

}  // namespace jkspecies
