#include "console_io/value_tokenizer.h"

#include <cstdint>
#include <limits>

#include "console_io/decimal_digits.h"

namespace jkspecies {

namespace {

constexpr bool isBlank(char c) {
  // One test of a bit mask: a space or a tab.
  constexpr std::uint64_t kBlanks = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t');
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((kBlanks >> code) & 1) != 0;
}

// Where a number's text ends; the line end ends it too.
constexpr bool endsNumber(char c) { return isBlank(c) || c == ',' || c == '/' || c == ')'; }

// Where the text of another value ends, for its diagnostic.
constexpr bool endsOtherValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

constexpr bool isTruthLetter(char c) { return c == 'T' || c == 'F' || c == 't' || c == 'f'; }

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

std::string_view textBetween(const char* first, const char* last) {
  return {first, static_cast<std::size_t>(last - first)};
}

const char* afterBlanks(const char* p, const char* end) {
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
constexpr std::uint64_t kRoomForADigit = kIntegerPowersOfTen[kSignificantDigits - 1];

// The one digit loop, for a number's integer and fraction digits, its
// exponent's and a repeat count's. Reads the digits from `p` on into `digits`
// and returns where they end.
[[gnu::always_inline]] inline const char* readDigits(const char* p, const char* end,
                                                     Digits& digits) {
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    if (digits.mantissa < kRoomForADigit) {
      digits.mantissa = digits.mantissa * 10 + digit;
    } else {
      ++digits.dropped;
    }
  }
  return p;
}

// A sign and digits: how both a number and a repeat count begin, read once
// for whichever it turns out to be.
struct Opening {
  bool negative = false;
  const char* digitsBegin = nullptr;  // after the sign
  const char* digitsEnd = nullptr;
  Digits digits;
};

[[gnu::always_inline]] inline Opening readOpening(const char* p, const char* end) {
  Opening opening;
  opening.negative = p != end && *p == '-';
  if (p != end && isSign(*p)) ++p;
  opening.digitsBegin = p;
  opening.digitsEnd = readDigits(p, end, opening.digits);
  return opening;
}

// The count of "r*": 0 for one that is negative or has no digits, and
// kLargestRepeatCount + 1 for any above kLargestRepeatCount.
std::int64_t repeatCount(const Opening& opening) {
  if (opening.negative || opening.digitsBegin == opening.digitsEnd) return 0;
  const Digits& digits = opening.digits;
  if (digits.dropped != 0 || digits.mantissa > std::uint64_t{kLargestRepeatCount}) {
    return kLargestRepeatCount + 1;
  }
  return static_cast<std::int64_t>(digits.mantissa);
}

// The exponent part that begins at `first` (a letter or a sign): its value,
// or kMalformedExponent, and where it ends.
constexpr std::int64_t kMalformedExponent = std::numeric_limits<std::int64_t>::min();
struct ExponentPart {
  const char* end;
  std::int64_t value;
};

[[gnu::noinline]] ExponentPart readExponent(const char* first, const char* end) {
  const char* p = first + 1;  // past the letter, or the sign alone
  if (!isSign(*first) && p != end && isSign(*p)) ++p;
  const bool negative = p[-1] == '-';
  const char* const digitsBegin = p;
  Digits digits;
  p = readDigits(p, end, digits);
  // 32 signed bits: at most 2^31 - 1 upwards and 2^31 downwards.
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (p == digitsBegin || digits.dropped != 0 || digits.mantissa > kLargest + (negative ? 1 : 0)) {
    return {p, kMalformedExponent};
  }
  const auto magnitude = static_cast<std::int64_t>(digits.mantissa);
  return {p, negative ? -magnitude : magnitude};
}

// The rest of a number after its opening, into `number`. Returns where its
// text ends: the one place that decides it.
[[gnu::always_inline]] inline const char* readNumberRest(const Opening& opening, const char* end,
                                                         NumberScan& number) {
  Digits digits = opening.digits;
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

// The number from `first` to `last`, its scan in `number`: the record, and
// the position after its separator (the blanks and the one comma after it).
[[gnu::always_inline]] inline const char* recordNumber(const char* first, const char* last,
                                                       const char* end, const NumberScan& number,
                                                       ValueToken& value) {
  value.kind = ValueKind::kNumber;
  value.runsToLineEnd = last == end;
  value.repeat = 1;
  value.repeatText = {};
  value.text = textBetween(first, last);
  value.number = number;
  const char* p = afterBlanks(last, end);
  return p != end && *p == ',' ? p + 1 : p;
}

// A value that is neither a number nor "r*value", at `first`: its record, and
// the position after it.
const char* readValueOfAnotherKind(const char* first, const char* end, ValueToken& value) {
  value.runsToLineEnd = false;
  value.repeat = 1;
  value.repeatText = {};
  value.text = {};
  const char c = *first;
  if (c == '/') {
    value.kind = ValueKind::kSlash;
    return first;
  }
  if (c == ',') {
    value.kind = ValueKind::kNull;
    return first + 1;
  }
  if (c == '(') {
    value.kind = ValueKind::kPair;
    value.text = textBetween(first, end);
    return first + 1;
  }
  const bool dottedTruth = c == '.' && first + 1 != end && isTruthLetter(first[1]);
  if (isDigit(c) || isSign(c) || (c == '.' && !dottedTruth)) {
    NumberScan number;
    const char* const last = readNumberRest(readOpening(first, end), end, number);
    return recordNumber(first, last, end, number, value);
  }
  const char* last = first + 1;
  while (last != end && !endsOtherValue(*last)) ++last;
  value.text = textBetween(first, last);
  value.kind = isTruthLetter(c) || dottedTruth ? ValueKind::kTruthValue
               : c == '\''                     ? ValueKind::kText
                                               : ValueKind::kOther;
  return last;
}

// "r*value" from `first`: right after "r*", a space, a comma or the line end
// make it r nulls; a value after it is not read for a repeat count again.
// Reads "r*" again, so that the usual number's opening never needs an address.
[[gnu::noinline]] const char* readRepeatedValue(const char* first, const char* end,
                                                ValueToken& value) {
  const Opening opening = readOpening(first, end);
  const char* const p = opening.digitsEnd + 1;
  const char* next = p;
  if (p == end || *p == ' ' || *p == ',') {
    value.kind = ValueKind::kNull;
    value.runsToLineEnd = p == end;
    value.text = {};
    if (p != end) ++next;
  } else {
    next = readValueOfAnotherKind(p, end, value);
  }
  value.repeat = repeatCount(opening);
  value.repeatText = textBetween(first, p);
  return next;
}

}  // namespace

std::size_t ValueTokenizer::read(std::span<ValueToken> values) {
  const char* p = position_;
  const char* const end = end_;
  ValueToken* value = values.data();
  ValueToken* const last = value + values.size();
  for (;; ++value) {
    p = afterBlanks(p, end);
    if (p == end) {
      value->kind = ValueKind::kEnd;
      value->runsToLineEnd = true;
      value->repeat = 1;
      value->repeatText = {};
      value->text = {};
      break;
    }
    const char* const first = p;
    if (isDigit(*first) || isSign(*first) || *first == '*') {
      const Opening opening = readOpening(first, end);
      if (opening.digitsEnd != end && *opening.digitsEnd == '*') {
        p = readRepeatedValue(first, end, *value);
        break;
      }
      NumberScan number;
      const char* const numberEnd = readNumberRest(opening, end, number);
      p = recordNumber(first, numberEnd, end, number, *value);
    } else {
      p = readValueOfAnotherKind(first, end, *value);
      if (value->kind != ValueKind::kNull && value->kind != ValueKind::kNumber) break;
    }
    if (value + 1 == last) break;
  }
  position_ = p;
  return static_cast<std::size_t>(value + 1 - values.data());
}

ValueToken ValueTokenizer::next() {
  ValueToken value;
  read({&value, 1});
  return value;
}

ValueToken ValueTokenizer::number() {
  ValueToken value;
  const char* const first = position_;
  position_ = readNumberRest(readOpening(first, end_), end_, value.number);
  value.kind = ValueKind::kNumber;
  value.text = textBetween(first, position_);
  value.runsToLineEnd = position_ == end_;
  return value;
}

void ValueTokenizer::skipBlanks() { position_ = afterBlanks(position_, end_); }

bool ValueTokenizer::take(char c) {
  if (position_ == end_ || *position_ != c) return false;
  ++position_;
  return true;
}

bool ValueTokenizer::holdsMoreValues() {
  skipBlanks();
  return position_ != end_ && *position_ != '/';
}

std::size_t scanNumber(std::string_view text, NumberScan& number) {
  const char* const end = text.data() + text.size();
  const char* const last = readNumberRest(readOpening(text.data(), end), end, number);
  return static_cast<std::size_t>(last - text.data());
}

}  // namespace jkspecies
