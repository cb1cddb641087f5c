// The count in one cell of a table: a whole number of at least 0 written in
// decimal digits, perhaps followed by a point and one or more zeros ("3.0",
// "12.00": the same count), blanks (spaces, tabs) around it ignored, an empty
// cell 0.
// The frequency classes need only the counts up to kMaxClasses told apart:
// any larger count, however many digits it has, is kMoreThanClasses. The
// individuals of abundance data need the count itself, its amount: exact up
// to kMostIndividuals. One scanner gives both, the count being the amount
// capped.
#pragma once

#include <cstdint>
#include <string_view>

#include "jkspecies/jkspecies.h"

namespace jkspecies {

// Every count above kMaxClasses.
inline constexpr int kMoreThanClasses = static_cast<int>(kBeyondClasses);
// What cellCount() gives for text that is not such a number ("NA", "-1",
// "2.5", "1e2", "3.", ".0").
inline constexpr int kNotACount = -1;

// The most individuals told apart: a count above it is taken as 2^63, far
// beyond 2^53, where a number of individuals rounds to a double anyway.
inline constexpr std::uint64_t kMostIndividuals = std::uint64_t{1} << 63;
// What cellAmount() gives for text that is not such a number.
inline constexpr std::uint64_t kNotAnAmount = static_cast<std::uint64_t>(-1);

// The count of an amount (kNotAnAmount excepted): itself up to kMaxClasses,
// kMoreThanClasses above.
constexpr int countOfAmount(std::uint64_t amount) {
  return amount < static_cast<std::uint64_t>(kMoreThanClasses) ? static_cast<int>(amount)
                                                               : kMoreThanClasses;
}

// The general case: blanks, empty cells, several digits, anything wrong.
std::uint64_t cellAmountOutOfLine(std::string_view text);
inline int cellCountOutOfLine(std::string_view text) {
  const std::uint64_t amount = cellAmountOutOfLine(text);
  return amount == kNotAnAmount ? kNotACount : countOfAmount(amount);
}

// The count of a cell of one digit, the usual cell of a presence table;
// kNotACount for any other text.
inline int singleDigit(std::string_view text) {
  if (text.size() != 1) return kNotACount;
  const unsigned digit = static_cast<unsigned char>(text[0]) - unsigned{'0'};
  return digit <= 9 ? static_cast<int>(digit) : kNotACount;
}

// The amount of an empty cell (0) or of a cell of one to three digits, the
// usual cells of a table, up to 999; kNotACount for any other text, which
// cellAmount() reads.
[[gnu::always_inline]] inline int shortAmount(std::string_view text) {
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
  return static_cast<int>(count);
}

// The same capped: the count, or kNotACount for any other text, which
// cellCount() reads.
[[gnu::always_inline]] inline int shortCount(std::string_view text) {
  const int amount = shortAmount(text);
  return amount > kMoreThanClasses ? kMoreThanClasses : amount;
}

// The amount of the `size` decimal digits at `text`, followed by a delimiter
// (text[size] may be read), as cellAmount() gives it. Up to three digits it
// takes no branch on the length, which varies from cell to cell
// unforeseeably: each digit is weighed by its place, and the bytes past the
// cell, read in place of the digits it lacks, weigh nothing.
[[gnu::always_inline]] inline std::uint64_t delimitedDigitsAmount(const char* text,
                                                                  std::size_t size) {
  if (size > 3) return cellAmountOutOfLine(std::string_view(text, size));
  static constexpr unsigned kPlaces[4][3] = {{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}};
  const auto digit = [text](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - unsigned{'0'};
  };
  const unsigned* places = kPlaces[size];
  return digit(0) * places[0] + digit(size < 1 ? size : 1) * places[1] +
         digit(size < 2 ? size : 2) * places[2];
}

// The same capped, as cellCount() gives it.
[[gnu::always_inline]] inline int delimitedDigitsCount(const char* text, std::size_t size) {
  return countOfAmount(delimitedDigitsAmount(text, size));
}

// The count in `text`, from 0 to kMoreThanClasses, or kNotACount.
inline int cellCount(std::string_view text) {
  // Single digits need no loop.
  const int digit = singleDigit(text);
  return digit != kNotACount ? digit : cellCountOutOfLine(text);
}

// The amount in `text`, from 0 to kMostIndividuals, or kNotAnAmount.
inline std::uint64_t cellAmount(std::string_view text) {
  const int digit = singleDigit(text);
  return digit != kNotACount ? static_cast<std::uint64_t>(digit) : cellAmountOutOfLine(text);
}

}  // namespace jkspecies
