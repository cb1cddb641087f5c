// The free-form number rules, in two stages: a scanner that checks the shape of
// a number's text and keeps its first 17 significant digits and their decimal
// exponent, then the range rules and the correctly rounded conversion of the
// digits kept: one exact multiplication or division where the digits and the
// power of ten allow it (Clinger's fast path), std::from_chars otherwise. A
// plain decimal short enough to need neither rule goes through in one pass.
//
// Shape: optional sign, digits, optional "." and digits (at least one digit in
// all), optional exponent: a letter E, D or Q in either case and a signed
// integer, or a sign right after the digits and the integer's digits. The
// exponent needs a digit and must fit in 32 signed bits.
#pragma once

#include <optional>
#include <string_view>

namespace jkspecies {

enum class NumberStatus {
  kOk,
  kMalformed,   // the text breaks the shape rules
  kOutOfRange,  // nonzero magnitude below 1E-308, or above 1.797693134862315E+308
};

struct NumberReading {
  NumberStatus status;
  double value;  // set when status is kOk; a zero is always +0
};

// Reads a whole number text, such as "1.5D-3", "+7" or "2-3".
NumberReading readNumberText(std::string_view text);

// The value of a text in the common spelling, an optional sign, digits and a
// point, with at most 19 digits, no exponent, and a value that one exact
// rounding step gives; empty for any other text. Where it has a value,
// readNumberText gives the same, with status kOk.
std::optional<double> readPlainNumberText(std::string_view text);

// The longest start of `text` in that spelling, and its value: the number
// that readPlainNumberText gives for text.substr(0, length). A length of 0
// where no start is, or where the general rules are needed.
struct PlainNumberPrefix {
  double value;
  std::size_t length;
};
PlainNumberPrefix readPlainNumberPrefix(std::string_view text);

}  // namespace jkspecies
