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

// The count in `text`, from 0 to kMoreThanClasses, or kNotACount.
inline int cellCount(std::string_view text) {
  // Single digits need no loop.
  const int digit = singleDigit(text);
  return digit != kNotACount ? digit : cellCountOutOfLine(text);
}

}  // namespace jkspecies
