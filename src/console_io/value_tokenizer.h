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
#include <limits>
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

  // Reads values on, one at a time: each number, with or without "r*", goes
  // to `number(const NumberScan&, std::string_view text, bool runsToLineEnd,
  // std::int64_t repeat, std::string_view repeatText)` (repeat and
  // repeatText as in ValueToken), which returns whether to read on; the
  // first value of any other kind (a null, a slash, the line end, ...) is
  // made into `other` and ends the run. Returns true where `other` was made, false where
  // `number` said to stop. A number takes the blanks and the one comma after
  // it along; a pair leaves the position right after its "(". Inline, so that
  // the usual number goes from the line to its target without a record.
  template <class NumberSink>
  bool read(NumberSink&& number, ValueToken& other);

  // Reads the next values of the line, one record each, into the front of
  // `values` and returns their count: as many as `values` holds, but none
  // after a value that serves other than one target of a list (a repeat
  // count, a slash, the line end, a value of another kind), so that nothing
  // is read past a value that a list may stop at. Requires a nonempty
  // `values`.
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
  // the list: what is left after the last value wanted. Inline: the reader
  // asks it once for each answer.
  bool holdsMoreValues();

 private:
  const char* position_;
  const char* end_;
};

// Scans the number text at the start of `text` into `number` and returns the
// length of that text: up to the first blank, comma, slash or ")", or all of
// `text`.
std::size_t scanNumber(std::string_view text, NumberScan& number);

// The scan itself, inline for read() above; nothing else uses it.
namespace value_scanning {

constexpr bool isBlank(char c) {
  // One test of a bit mask: a space or a tab.
  constexpr std::uint64_t kBlanks = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t');
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((kBlanks >> code) & 1) != 0;
}

// Where a number's text ends; the line end ends it too. One test of a bit
// mask, as in isBlank: all of them lie below '0'.
constexpr bool endsNumber(char c) {
  constexpr std::uint64_t kEnds = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                  (std::uint64_t{1} << ',') | (std::uint64_t{1} << '/') |
                                  (std::uint64_t{1} << ')');
  const auto code = static_cast<unsigned char>(c);
  return code < 64 && ((kEnds >> code) & 1) != 0;
}

inline const char* afterBlanks(const char* p, const char* end) {
  while (p != end && isBlank(*p)) ++p;
  return p;
}

// Digits read so far: the first 17 significant ones as an integer, and a
// count of those after them.
struct Digits {
  std::uint64_t mantissa = 0;
  std::int64_t dropped = 0;
};

// Below this the mantissa has at most 16 digits, so one more is still among
// the first 17 significant ones; leading zeros leave it at 0 and cost none.
inline constexpr std::uint64_t kRoomForADigit = kIntegerPowersOfTen[kSignificantDigits - 1];

// The one digit loop, for a number's integer and fraction digits, its
// exponent's and a repeat count's. Reads the digits from `p` on into `digits`
// and returns where they end. Capped, it keeps the first 17 significant
// digits and counts the rest; uncapped, it keeps them all, which is exact for
// up to 17 digits and leaves the count to be tested once, after the loop,
// instead of at each digit.
template <bool kCapped = true>
[[gnu::always_inline]] inline const char* readDigits(const char* p, const char* end,
                                                     Digits& digits) {
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    if (!kCapped || digits.mantissa < kRoomForADigit) {
      digits.mantissa = digits.mantissa * 10 + digit;
    } else {
      ++digits.dropped;
    }
  }
  return p;
}

// A sign and digits: how both a number and a repeat count begin, read once
// for whichever it turns out to be. Its digits are read uncapped: the usual
// number has few, and keptDigits() below gives them capped.
struct Opening {
  bool negative = false;
  const char* digitsBegin = nullptr;  // after the sign
  const char* digitsEnd = nullptr;
  Digits digits;  // every digit, exact only for up to kSignificantDigits of them

  // Whether `digits` holds them all exactly.
  bool digitsExact() const { return digitsEnd - digitsBegin <= std::ptrdiff_t{kSignificantDigits}; }
};

[[gnu::always_inline]] inline Opening readOpening(const char* p, const char* end) {
  Opening opening;
  opening.negative = p != end && *p == '-';
  if (p != end && isSign(*p)) ++p;
  opening.digitsBegin = p;
  // The first digit apart: where the caller has seen a digit, it is known
  // here too, and takes no turn of the loop.
  if (p != end && isDigit(*p)) {
    opening.digits.mantissa = static_cast<unsigned char>(*p) - unsigned{'0'};
    ++p;
  }
  opening.digitsEnd = readDigits<false>(p, end, opening.digits);
  return opening;
}

// The opening's digits as the capped loop keeps them: read again where there
// are more than it holds exactly. Always inline: a call would take the
// opening's address, and with it a stack protector on every reader's call.
[[gnu::always_inline]] inline Digits keptDigits(const Opening& opening) {
  if (opening.digitsExact()) return opening.digits;
  Digits digits;
  readDigits(opening.digitsBegin, opening.digitsEnd, digits);
  return digits;
}

// The exponent part that begins at `first` (a letter or a sign): its value,
// or kMalformedExponent, and where it ends.
inline constexpr std::int64_t kMalformedExponent = std::numeric_limits<std::int64_t>::min();
struct ExponentPart {
  const char* end;
  std::int64_t value;
};
ExponentPart readExponent(const char* first, const char* end);

constexpr bool beginsExponent(char c) {
  switch (c) {
    case 'E':
    case 'e':
    case 'D':
    case 'd':
    case 'Q':
    case 'q':
    case '+':
    case '-':
      return true;
    default:
      return false;
  }
}

// The rest of a number after its opening, into `number`. Returns where its
// text ends: the one place that decides it.
[[gnu::always_inline]] inline const char* readNumberRest(const Opening& opening, const char* end,
                                                         NumberScan& number) {
  Digits digits = keptDigits(opening);
  const char* p = opening.digitsEnd;
  // Each integer digit dropped is a factor of ten; each fraction digit kept,
  // leading zeros included, a tenth.
  std::int64_t exponent = digits.dropped;
  bool wellFormed = p != opening.digitsBegin;
  if (p != end && !endsNumber(*p)) {  // more than a sign and digits
    if (*p == '.') {
      const char* const fraction = ++p;
      const std::int64_t droppedBefore = digits.dropped;
      p = readDigits(p, end, digits);
      wellFormed = wellFormed || p != fraction;
      exponent -= (p - fraction) - (digits.dropped - droppedBefore);
    }
    if (p != end && !endsNumber(*p)) {
      if (wellFormed && beginsExponent(*p)) {
        const ExponentPart part = readExponent(p, end);
        p = part.end;
        if (part.value == kMalformedExponent) {
          wellFormed = false;
        } else {
          exponent += part.value;
        }
      }
      // The text goes on to where a number ends; a shape that stops short
      // of there is malformed.
      while (p != end && !endsNumber(*p)) {
        wellFormed = false;
        ++p;
      }
    }
  }
  number.mantissa = digits.mantissa;
  number.exponent = exponent;
  number.negative = opening.negative;
  number.wellFormed = wellFormed;
  return p;
}

// The count of "r*" that `opening` read: 0 for one that is negative or has
// no digits, and kLargestRepeatCount + 1 for any above kLargestRepeatCount.
inline std::int64_t repeatCount(const Opening& opening) {
  if (opening.negative || opening.digitsBegin == opening.digitsEnd) return 0;
  const Digits digits = keptDigits(opening);
  if (digits.dropped != 0 || digits.mantissa > std::uint64_t{kLargestRepeatCount}) {
    return kLargestRepeatCount + 1;
  }
  return static_cast<std::int64_t>(digits.mantissa);
}

// The number text from `first` (a digit or a sign): its scan, and where it
// ends. Out of line: for the number after "r*". Returned by value, so that
// the reader's loop gives no local's address away (which would cost it a
// stack protector).
struct NumberText {
  const char* end;
  NumberScan number;
};
NumberText readNumberText(const char* first, const char* end);

// The values that begin otherwise than a number does, out of line: each
// makes `value` from `first` on and returns the position after it.
// "r*value" from `first`, where the opening ends at the "*".
const char* readRepeatedValue(const char* first, const char* end, ValueToken& value);
// A value that is neither a number nor "r*value".
const char* readValueOfAnotherKind(const char* first, const char* end, ValueToken& value);
// The line end: nothing but blanks was left.
void makeLineEnd(ValueToken& value);

}  // namespace value_scanning

inline bool ValueTokenizer::holdsMoreValues() {
  const char* const p = value_scanning::afterBlanks(position_, end_);
  position_ = p;
  return p != end_ && *p != '/';
}

template <class NumberSink>
bool ValueTokenizer::read(NumberSink&& number, ValueToken& other) {
  using namespace value_scanning;
  const char* p = position_;
  const char* const end = end_;
  for (;;) {
    p = afterBlanks(p, end);
    if (p == end) {
      position_ = p;
      makeLineEnd(other);
      return true;
    }
    const char* const first = p;
    if (!isDigit(*first) && !isSign(*first) && *first != '*') {
      position_ = readValueOfAnotherKind(first, end, other);
      return true;
    }
    const Opening opening = readOpening(first, end);
    const char* last = opening.digitsEnd;
    // The separator: the blanks after the number, which begins at `text`,
    // up to `blanksEnd`, and the one comma there. Then the number to the
    // sink; the position is kept where it says to stop.
    const auto hand = [&](const NumberScan& scan, const char* text, std::int64_t repeat,
                          const char* blanksEnd) {
      p = blanksEnd;
      if (p != end && *p == ',') ++p;
      if (number(scan, std::string_view(text, static_cast<std::size_t>(last - text)), last == end,
                 repeat, std::string_view(first, static_cast<std::size_t>(text - first)))) {
        return true;
      }
      position_ = p;
      return false;
    };
    // 1 to 17 digits, in one unsigned comparison.
    const auto digitsLess1 = static_cast<std::size_t>(last - opening.digitsBegin - 1);
    if (digitsLess1 < std::size_t{kSignificantDigits}) {
      // The blanks after the digits, which the separator skips anyway, are
      // looked for first: blanks end a number, and otherwise endsNumber()
      // decides, so the usual number's next character is read once.
      const char* const blanksEnd = afterBlanks(last, end);
      if (blanksEnd != last || last == end || endsNumber(*last)) {
        // The usual number: digits, and perhaps a sign, up to where a number
        // ends. The rest of the scan has nothing to add: a whole number, with
        // every digit kept (there are 17 at most).
        if (!hand({opening.digits.mantissa, 0, opening.negative, true}, first, 1, blanksEnd)) {
          return false;
        }
        continue;
      }
    }
    NumberScan scan;
    if (last != end && *last == '*') {
      // "r*value": a number after it goes to the sink with its count, as a
      // number alone does; anything else is a record.
      const char* const text = last + 1;
      if (text == end || (!isDigit(*text) && !isSign(*text))) {
        position_ = readRepeatedValue(first, end, other);
        return true;
      }
      const NumberText after = readNumberText(text, end);
      last = after.end;
      scan = after.number;
      if (!hand(scan, text, repeatCount(opening), afterBlanks(last, end))) return false;
      continue;
    }
    last = readNumberRest(opening, end, scan);
    if (!hand(scan, first, 1, afterBlanks(last, end))) return false;
  }
}

}  // namespace jkspecies
