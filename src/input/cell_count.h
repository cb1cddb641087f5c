// The count in one cell of a table: a whole number of at least 0 written in
// decimal digits, perhaps followed by a point and one or more zeros ("3.0",
// "12.00": the same count), blanks (spaces, tabs) around it ignored, an empty
// cell 0.
// Only the counts up to kMaxClasses are told apart, since no frequency class
// lies beyond; any larger count, however many digits it has, is
// kMoreThanClasses.
#pragma once

#include <string_view>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

// Every count above kMaxClasses.
inline constexpr int kMoreThanClasses = static_cast<int>(kBeyondClasses);
// What cellCount() gives for text that is not such a number ("NA", "-1",
// "2.5", "1e2", "3.", ".0").
inline constexpr int kNotACount = -1;

// The general case: blanks, empty cells, several digits, anything wrong.
int cellCountOutOfLine(std::string_view text);

// The count of a cell of one digit, the usual cell of a presence table;
// kNotACount for any other text.
inline int singleDigit(std::string_view text) {
  if (text.size() != 1) return kNotACount;
  const unsigned digit = static_cast<unsigned char>(text[0]) - unsigned{'0'};
  return digit <= 9 ? static_cast<int>(digit) : kNotACount;
}

// The count of an empty cell (0) or of a cell of one to three digits, the
// usual cells of a table; kNotACount for any other text, which cellCount()
// reads.
[[gnu::always_inline]] inline int shortCount(std::string_view text) {
  const auto digit = [&text](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - unsigned{'0'};
  };
  unsigned count = 0;
  switch (text.size()) {
    case 0:
      return 0;
    case 1:
      count = digit(0);
      if (count > 9) return kNotACount;
      return static_cast<int>(count);
    case 2:
      if (digit(0) > 9 || digit(1) > 9) return kNotACount;
      count = digit(0) * 10 + digit(1);
      break;
    case 3:
      if (digit(0) > 9 || digit(1) > 9 || digit(2) > 9) return kNotACount;
      count = digit(0) * 100 + digit(1) * 10 + digit(2);
      break;
    default:
      return kNotACount;
  }
  return count > unsigned{kMoreThanClasses} ? kMoreThanClasses : static_cast<int>(count);
}

// The count of the `size` decimal digits at `text`, followed by a delimiter
// (text[size] may be read), as cellCount() gives it. Up to three digits it
// takes no branch on the length, which varies from cell to cell
// unforeseeably: each digit is weighed by its place, and the bytes past the
// cell, read in place of the digits it lacks, weigh nothing.
[[gnu::always_inline]] inline int delimitedDigitsCount(const char* text, std::size_t size) {
  if (size > 3) return cellCountOutOfLine(std::string_view(text, size));
  static constexpr unsigned kPlaces[4][3] = {{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}};
  const auto digit = [text](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - unsigned{'0'};
  };
  const unsigned* places = kPlaces[size];
  const unsigned count = digit(0) * places[0] + digit(size < 1 ? size : 1) * places[1] +
                         digit(size < 2 ? size : 2) * places[2];
  return count > unsigned{kMoreThanClasses} ? kMoreThanClasses : static_cast<int>(count);
}

// The count in `text`, from 0 to kMoreThanClasses, or kNotACount.
inline int cellCount(std::string_view text) {
  // Single digits need no loop.
  const int digit = singleDigit(text);
  return digit != kNotACount ? digit : cellCountOutOfLine(text);
}

}  // namespace jkspecies
