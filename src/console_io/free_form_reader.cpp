#include "console_io/free_form_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console_io/decimal_digits.h"
#include "console_io/fatal_diagnostic.h"
#include "console_io/number_text.h"

namespace jkspecies {

namespace {

constexpr std::int64_t kLargestRepeatCount = 65535;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isTruthLetter(char c) { return c == 'T' || c == 'F' || c == 't' || c == 'f'; }
bool endsNumber(char c) { return isBlank(c) || c == ',' || c == '/' || c == ')'; }

// A repeat count at the start of a value: optional sign, digits, "*".
struct RepeatCount {
  bool present = false;
  std::int64_t count = 1;
  std::size_t end = 0;  // position after the "*"
};

// The scan of one input call: the line in hand, the position in it, and the
// targets still to serve.
class ValueScanner {
 public:
  ValueScanner(LineReader& lines, std::span<double* const> targets)
      : lines_(lines), targets_(targets) {}

  bool run() {
    nextLine();
    while (served_ < targets_.size()) {
      skipBlanksAcrossLines();
      if (readPlainNumber()) continue;
      const RepeatCount repeat = scanRepeatCount();
      if (repeat.present) position_ = repeat.end;
      const auto count = static_cast<std::size_t>(repeat.count);
      if (atLineEnd()) {  // only after a repeat count: "r*" is r null values
        requireWholeLine();
        passOver(count);
        continue;
      }
      const char c = current();
      if (c == '/') return false;
      if (c == ',' || (c == ' ' && repeat.present)) {
        passOver(count);
        ++position_;
        continue;
      }
      if (beginsNumber()) {
        store(readNumber(), count);
        skipBlanks();
        if (!atLineEnd() && current() == ',') ++position_;
        continue;
      }
      rejectValue();
    }
    return holdsMoreValues();
  }

 private:
  std::string_view text() const { return line_->text(); }
  bool atLineEnd() const { return position_ == line_->length; }
  char current() const { return line_->chars[position_]; }
  std::string where() const { return onInputLine(line_->number); }

  // Whether the rest of the line, after the last value wanted, holds anything
  // but blanks or a slash that ends the answer.
  bool holdsMoreValues() {
    skipBlanks();
    return !atLineEnd() && current() != '/';
  }

  void nextLine() {
    line_ = lines_.readLine();
    if (line_ == nullptr) {
      throw FatalDiagnostic("IO-09",
                            "end of input while numbers are still wanted (after input line " +
                                std::to_string(lines_.lineNumber()) + ")");
    }
    position_ = 0;
  }

  // Values are still wanted at the end of the line in hand: if the line was
  // cut, what is needed lies beyond the cut and cannot be read.
  void requireWholeLine() const {
    if (!line_->truncated) return;
    throw FatalDiagnostic("IO-07", "input line " + std::to_string(line_->number) +
                                       " is longer than " + std::to_string(kRecordCapacity) +
                                       " characters and a value is needed from beyond its end");
  }

  void skipBlanks() {
    while (!atLineEnd() && isBlank(current())) ++position_;
  }

  void skipBlanksAcrossLines() {
    skipBlanks();
    while (atLineEnd()) {
      requireWholeLine();
      nextLine();
      skipBlanks();
    }
  }

  RepeatCount scanRepeatCount() const {
    const std::string_view line = text();
    std::size_t at = position_;
    const bool negative = at < line.size() && line[at] == '-';
    if (at < line.size() && isSign(line[at])) ++at;
    std::int64_t count = 0;
    bool anyDigit = false;
    for (; at < line.size() && isDigit(line[at]); ++at) {
      count = std::min(count * 10 + (line[at] - '0'), kLargestRepeatCount + 1);
      anyDigit = true;
    }
    if (at == line.size() || line[at] != '*') return {};
    const std::string_view shown = line.substr(position_, at + 1 - position_);
    if (negative || !anyDigit || count < 1) {
      throw FatalDiagnostic("IO-07",
                            "repeat count below 1 in " + quoteForDiagnostic(shown) + where());
    }
    if (count > kLargestRepeatCount) {
      throw FatalDiagnostic("IO-07", "repeat count above " + std::to_string(kLargestRepeatCount) +
                                         " in " + quoteForDiagnostic(shown) + where());
    }
    return {true, count, at + 1};
  }

  bool beginsNumber() const {
    const char c = current();
    if (isDigit(c) || isSign(c)) return true;
    if (c != '.') return false;
    return position_ + 1 == line_->length || !isTruthLetter(line_->chars[position_ + 1]);
  }

  // The number's text at the position, up to a separator or the line end.
  std::string_view numberText() {
    const std::size_t first = position_;
    while (!atLineEnd() && !endsNumber(current())) ++position_;
    if (atLineEnd()) requireWholeLine();  // the number may go on past the cut
    return text().substr(first, position_ - first);
  }

  double readNumber() { return convertNumber(numberText()); }

  // The usual value, a number of plain digits and a point up to a separator,
  // read and stored in one go; what follows is as after any number. False,
  // with nothing consumed, for any other value (a sign, a repeat count, an
  // exponent, a number the line's cut may have split), which the general
  // path below then reads, to the same effect where both apply.
  bool readPlainNumber() {
    if (!isDigit(current())) return false;
    const std::string_view rest = text().substr(position_);
    const PlainNumberPrefix number = readPlainNumberPrefix(rest);
    if (number.length == 0) return false;
    if (number.length == rest.size()) {
      if (line_->truncated) return false;  // the number may go on past the cut
    } else if (!endsNumber(rest[number.length])) {
      return false;
    }
    position_ += number.length;
    store(number.value, 1);
    skipBlanks();
    if (!atLineEnd() && current() == ',') ++position_;
    return true;
  }

  double convertNumber(std::string_view number) const {
    const NumberReading reading = readNumberText(number);
    switch (reading.status) {
      case NumberStatus::kOk:
        return reading.value;
      case NumberStatus::kMalformed:
        throw FatalDiagnostic("IO-07", "malformed number " + quoteForDiagnostic(number) + where());
      case NumberStatus::kOutOfRange:
        break;
    }
    throw FatalDiagnostic("IO-38", "number " + quoteForDiagnostic(number) +
                                       " is out of range (nonzero magnitudes run from 1E-308 to "
                                       "1.797693134862315E+308)" +
                                       where());
  }

  void store(double value, std::size_t count) {
    const std::size_t end = std::min(targets_.size(), served_ + count);
    for (; served_ < end; ++served_) *targets_[served_] = value;
  }

  void passOver(std::size_t count) { served_ = std::min(targets_.size(), served_ + count); }

  // A value that is not a number: say what it is, and stop.
  [[noreturn]] void rejectValue() {
    const char c = current();
    if (isTruthLetter(c) || c == '.') {
      throw FatalDiagnostic("IO-11", "truth value " + quoteForDiagnostic(restOfValue()) +
                                         " where a number is wanted" + where());
    }
    if (c == '\'') {
      throw FatalDiagnostic("IO-11", "text in apostrophes " + quoteForDiagnostic(restOfValue()) +
                                         " where a number is wanted" + where());
    }
    if (c == '(') rejectPair();
    throw FatalDiagnostic("IO-07", "character " + quoteForDiagnostic(text().substr(position_, 1)) +
                                       " cannot begin a value" + where());
  }

  // The value's text for a diagnostic: up to the next blank, comma or slash.
  std::string_view restOfValue() const {
    const std::string_view rest = text().substr(position_);
    return rest.substr(0, std::min(rest.find_first_of(" \t,/"), rest.size()));
  }

  // "(" begins a pair of numbers, which is not a number even when well formed.
  [[noreturn]] void rejectPair() {
    const std::int64_t firstLine = line_->number;
    const std::string shown = quoteForDiagnostic(text().substr(position_));
    ++position_;
    skipBlanks();
    readPairNumber(shown);
    skipBlanksAllowingLineEnd(shown);
    expectInPair(',', shown);
    skipBlanksAllowingLineEnd(shown);
    readPairNumber(shown);
    skipBlanks();
    expectInPair(')', shown);
    throw FatalDiagnostic(
        "IO-11", "pair of numbers " + shown + " where a number is wanted" + onInputLine(firstLine));
  }

  [[noreturn]] void malformedPair(const std::string& shown) const {
    throw FatalDiagnostic("IO-07", "malformed pair in parentheses " + shown + where());
  }

  void readPairNumber(const std::string& shown) {
    if (atLineEnd()) {
      requireWholeLine();
      malformedPair(shown);
    }
    const std::string_view number = numberText();
    if (number.empty()) malformedPair(shown);
    convertNumber(number);
  }

  void skipBlanksAllowingLineEnd(const std::string& shown) {
    skipBlanks();
    if (!atLineEnd()) return;
    requireWholeLine();
    line_ = lines_.readLine();
    if (line_ == nullptr) malformedPairAtEnd(shown);
    position_ = 0;
    skipBlanks();
  }

  [[noreturn]] void malformedPairAtEnd(const std::string& shown) const {
    throw FatalDiagnostic("IO-09", "end of input inside the pair " + shown);
  }

  void expectInPair(char wanted, const std::string& shown) {
    if (atLineEnd()) requireWholeLine();
    if (atLineEnd() || current() != wanted) malformedPair(shown);
    ++position_;
  }

  LineReader& lines_;
  std::span<double* const> targets_;
  const InputLine* line_ = nullptr;
  std::size_t position_ = 0;
  std::size_t served_ = 0;
};

}  // namespace

bool FreeFormReader::readNumbers(std::span<double* const> targets) {
  return ValueScanner(lines_, targets).run();
}

}  // namespace jkspecies
