// The scanning stage of free-form input: the values of one line, each as a
// plain record, in one pass over the line. Values are separated by blanks
// (spaces, tabs) and commas; "r*value" repeats a value r times. The tokenizer
// finds where each value begins and ends and what kind it is; for a number it
// keeps the scan that the conversion stage (number_text.h) turns into a
// double. What a value means to the list being read, and every diagnostic,
// are the free-form reader's (free_form_reader.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console_io/number_text.h"

namespace jkspecies {

// The largest repeat count; the least is 1.
inline constexpr std::int64_t kLargestRepeatCount = 65535;

enum class ValueKind : std::uint8_t {
  kNumber,      // a number's text, well formed or not; `number` holds its scan
  kNull,        // a comma with no value before it, or "r*" and a space, a comma or the line end
  kSlash,       // "/", which ends the list
  kPair,        // "(", which begins a pair of numbers in parentheses
  kTruthValue,  // T or F in either case, or a point and one of them: ".TRUE."
  kText,        // text in apostrophes
  kOther,       // a character that cannot begin a value
  kEnd,         // nothing but blanks is left on the line
};

struct ValueToken {
  ValueKind kind = ValueKind::kEnd;
  // The value runs into the end of the line, so that on a line cut short it
  // may go on past the cut. Set for a number, for the nulls of an "r*" that
  // ends the line, and for kEnd: what they mean depends on what follows.
  bool runsToLineEnd = false;
  // r of "r*value" as written: 0 for a negative count or one without digits,
  // kLargestRepeatCount + 1 for any count above that; 1 without "r*".
  std::int64_t repeat = 1;
  std::string_view repeatText;  // "r*" as written, empty without
  // The value's text: a number's up to where it ends; for a truth value, a
  // text or another value, from its first character up to the next blank,
  // comma or slash; for a pair, the rest of the line from the "(".
  std::string_view text;
  NumberScan number;  // kNumber only
};

class ValueTokenizer {
 public:
  explicit ValueTokenizer(std::string_view line = {})
      : position_(line.data()), end_(line.data() + line.size()) {}

  // Reads the next values of the line, one record each, into the front of
  // `values` and returns their count: as many as `values` holds, but none
  // after a value that serves other than one target of a list (a repeat
  // count, a slash, the line end, a value of another kind), so that nothing
  // is read past a value that a list may stop at. A number takes the blanks
  // and the one comma after it along; a pair leaves the position right after
  // its "(". Requires a nonempty `values`.
  std::size_t read(std::span<ValueToken> values);

  // The next value alone.
  ValueToken next();

  // The number text at the position, as read() reads one after "r*": for the
  // numbers of a pair. Its text is empty at a blank, comma, slash or ")".
  ValueToken number();

  void skipBlanks();
  bool atEnd() const { return position_ == end_; }
  // Passes over `c` where it is the next character, and says whether it was.
  bool take(char c);
  // Whether the rest of the line holds more than blanks and a slash that ends
  // the list: what is left after the last value wanted.
  bool holdsMoreValues();

 private:
  const char* position_;
  const char* end_;
};

// Scans the number text at the start of `text` into `number` and returns the
// length of that text: up to the first blank, comma, slash or ")", or all of
// `text`.
std::size_t scanNumber(std::string_view text, NumberScan& number);

}  // namespace jkspecies
