// Free-form reading of numbers into a list of double variables. Values are
// separated by blanks (spaces, tabs), commas and line ends; a comma with no
// value before it is a null value, which leaves its target unchanged; a slash
// ends the list, leaving the remaining targets unchanged; "r*value" repeats a
// value r times and "r*" alone stands for r null values. Every failure is
// fatal: "IO-07" (unreadable), "IO-09" (end of input), "IO-11" (a value of
// another kind), "IO-38" (out of range).
#pragma once

#include <span>

#include "console_io/line_reader.h"
#include "console_io/value_tokenizer.h"

namespace jkspecies {

class FreeFormReader {
 public:
  explicit FreeFormReader(LineReader& lines) : lines_(lines) {}

  // Serves every target in order, starting on a fresh input line and reading
  // as many lines as the values need; whatever is left of the last line read
  // is ignored. With no targets, consumes exactly one line. Returns whether
  // that rest held more values (anything but blanks, or a slash that ends the
  // answer), which the caller may warn of.
  bool readNumbers(std::span<double* const> targets);

 private:
  LineReader& lines_;
  // The record of a value other than a number without "r*", kept here so
  // that a call need not make one.
  ValueToken other_;
};

}  // namespace jkspecies
