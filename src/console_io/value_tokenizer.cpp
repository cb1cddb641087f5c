#include "console_io/value_tokenizer.h"

#include <cstdint>
#include <limits>

#include "console_io/decimal_digits.h"

namespace jkspecies {

namespace value_scanning {

namespace {

// Where the text of another value ends, for its diagnostic.
constexpr bool endsOtherValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

constexpr bool isTruthLetter(char c) { return c == 'T' || c == 'F' || c == 't' || c == 'f'; }

std::string_view textBetween(const char* first, const char* last) {
  return {first, static_cast<std::size_t>(last - first)};
}

// The record of the number from `first` to `last`, its scan in `number`, and
// the position after its separator (the blanks and the one comma after it).
const char* recordNumber(const char* first, const char* last, const char* end,
                         const NumberScan& number, ValueToken& value) {
  value.kind = ValueKind::kNumber;
  value.runsToLineEnd = last == end;
  value.repeat = 1;
  value.repeatText = {};
  value.text = textBetween(first, last);
  value.number = number;
  const char* p = afterBlanks(last, end);
  return p != end && *p == ',' ? p + 1 : p;
}

}  // namespace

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

NumberText readNumberText(const char* first, const char* end) {
  NumberText text;
  text.end = readNumberRest(readOpening(first, end), end, text.number);
  return text;
}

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

// Right after "r*", a space, a comma or the line end make it r nulls; a value
// after it is not read for a repeat count again. Reads "r*" again, so that the
// usual number's opening never needs an address.
const char* readRepeatedValue(const char* first, const char* end, ValueToken& value) {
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

void makeLineEnd(ValueToken& value) {
  value.kind = ValueKind::kEnd;
  value.runsToLineEnd = true;
  value.repeat = 1;
  value.repeatText = {};
  value.text = {};
}

}  // namespace value_scanning

std::size_t ValueTokenizer::read(std::span<ValueToken> values) {
  std::size_t count = 0;
  // A number with "r*" serves more than one target: none is read after it.
  const auto record = [&values, &count](const NumberScan& number, std::string_view text,
                                        bool runsToLineEnd, std::int64_t repeat,
                                        std::string_view repeatText) {
    ValueToken& value = values[count++];
    value.kind = ValueKind::kNumber;
    value.runsToLineEnd = runsToLineEnd;
    value.repeat = repeat;
    value.repeatText = repeatText;
    value.text = text;
    value.number = number;
    return count != values.size() && repeatText.empty();
  };
  ValueToken other;
  while (read(record, other)) {
    values[count++] = other;
    // A null or a number that serves one target each; anything else may end
    // the list, or serve more than one.
    const bool servesOne = (other.kind == ValueKind::kNull || other.kind == ValueKind::kNumber) &&
                           other.repeatText.empty();
    if (!servesOne || count == values.size()) break;
  }
  return count;
}

ValueToken ValueTokenizer::next() {
  ValueToken value;
  read({&value, 1});
  return value;
}

ValueToken ValueTokenizer::number() {
  using namespace value_scanning;
  ValueToken value;
  const char* const first = position_;
  position_ = readNumberRest(readOpening(first, end_), end_, value.number);
  value.kind = ValueKind::kNumber;
  value.text = {first, static_cast<std::size_t>(position_ - first)};
  value.runsToLineEnd = position_ == end_;
  return value;
}

void ValueTokenizer::skipBlanks() { position_ = value_scanning::afterBlanks(position_, end_); }

bool ValueTokenizer::take(char c) {
  if (position_ == end_ || *position_ != c) return false;
  ++position_;
  return true;
}

std::size_t scanNumber(std::string_view text, NumberScan& number) {
  using namespace value_scanning;
  const char* const end = text.data() + text.size();
  const char* const last = readNumberRest(readOpening(text.data(), end), end, number);
  return static_cast<std::size_t>(last - text.data());
}

}  // namespace jkspecies
