#include "console_io/free_form_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console_io/fatal_diagnostic.h"
#include "console_io/number_text.h"
#include "console_io/value_tokenizer.h"

namespace jkspecies {

namespace {

// The diagnostics take copies of what they name, never the reader's state,
// so that the loop's state (the line, the targets served) never needs an
// address and stays in registers; and they stay out of line, so that their
// strings take no room in the reader's frame.

[[noreturn, gnu::cold, gnu::noinline]] void rejectCutLine(std::int64_t lineNumber) {
  throw FatalDiagnostic("IO-07", "input line " + std::to_string(lineNumber) + " is longer than " +
                                     std::to_string(kRecordCapacity) +
                                     " characters and a value is needed from beyond its end");
}

// A value is needed at the end of `line`: if the line was cut, what is needed
// lies beyond the cut and cannot be read.
void requireWholeLine(const InputLine& line) {
  if (line.truncated) rejectCutLine(line.number);
}

[[noreturn, gnu::cold, gnu::noinline]] void rejectRepeatCount(std::int64_t repeat,
                                                              std::string_view repeatText,
                                                              std::int64_t lineNumber) {
  if (repeat < 1) {
    throw FatalDiagnostic("IO-07", "repeat count below 1 in " + quoteForDiagnostic(repeatText) +
                                       onInputLine(lineNumber));
  }
  throw FatalDiagnostic("IO-07", "repeat count above " + std::to_string(kLargestRepeatCount) +
                                     " in " + quoteForDiagnostic(repeatText) +
                                     onInputLine(lineNumber));
}

void checkRepeatCount(std::int64_t repeat, std::string_view repeatText, std::int64_t lineNumber) {
  if (repeat < 1 || repeat > kLargestRepeatCount) rejectRepeatCount(repeat, repeatText, lineNumber);
}

[[noreturn, gnu::cold, gnu::noinline]] void rejectNumber(std::string_view text, NumberStatus status,
                                                         std::int64_t lineNumber) {
  if (status == NumberStatus::kMalformed) {
    throw FatalDiagnostic("IO-07",
                          "malformed number " + quoteForDiagnostic(text) + onInputLine(lineNumber));
  }
  throw FatalDiagnostic("IO-38", "number " + quoteForDiagnostic(text) +
                                     " is out of range (nonzero magnitudes run from 1E-308 to "
                                     "1.797693134862315E+308)" +
                                     onInputLine(lineNumber));
}

// The number's value; `line` is where its text lies, named only where the
// number is rejected, so that the usual number never reads the line number.
[[gnu::always_inline]] inline double convert(const NumberScan& number, std::string_view text,
                                             const InputLine& line) {
  const NumberReading reading = convertNumber(number);
  if (reading.status != NumberStatus::kOk) rejectNumber(text, reading.status, line.number);
  return reading.value;
}

// A value that is not a number: say what it is, and stop.
[[noreturn, gnu::cold, gnu::noinline]] void rejectValue(ValueToken value, std::int64_t lineNumber) {
  if (value.kind == ValueKind::kTruthValue) {
    throw FatalDiagnostic("IO-11", "truth value " + quoteForDiagnostic(value.text) +
                                       " where a number is wanted" + onInputLine(lineNumber));
  }
  if (value.kind == ValueKind::kText) {
    throw FatalDiagnostic("IO-11", "text in apostrophes " + quoteForDiagnostic(value.text) +
                                       " where a number is wanted" + onInputLine(lineNumber));
  }
  throw FatalDiagnostic("IO-07", "character " + quoteForDiagnostic(value.text.substr(0, 1)) +
                                     " cannot begin a value" + onInputLine(lineNumber));
}

// Where serving `repeat` more targets from `next` ends, `last` the end of all.
double* const* afterServing(double* const* next, double* const* last, std::int64_t repeat) {
  return next + std::min(static_cast<std::size_t>(last - next), static_cast<std::size_t>(repeat));
}

[[noreturn, gnu::cold, gnu::noinline]] void rejectEndOfInput(std::int64_t lastLine) {
  throw FatalDiagnostic("IO-09", "end of input while numbers are still wanted (after input line " +
                                     std::to_string(lastLine) + ")");
}

// The next line, which must be there.
const InputLine& nextLine(LineReader& lines) {
  const InputLine* line = lines.readLine();
  if (line == nullptr) rejectEndOfInput(lines.lineNumber());
  return *line;
}

// A pair of numbers, which is not a number even when well formed: read as far
// as it goes to say what is wrong with it, or that it is a pair. It may go on
// over a line end after its first number and after its comma. `values` is
// right after its "(", and `shown` its text.
class PairReader {
 public:
  PairReader(LineReader& lines, const InputLine& line, ValueTokenizer values, std::string_view text)
      : lines_(lines), line_(&line), values_(values), shown_(quoteForDiagnostic(text)) {}

  [[noreturn]] void reject() {
    const std::int64_t firstLine = line_->number;
    values_.skipBlanks();
    readNumber();
    skipBlanksAllowingLineEnd();
    expect(',');
    skipBlanksAllowingLineEnd();
    readNumber();
    values_.skipBlanks();
    expect(')');
    throw FatalDiagnostic("IO-11", "pair of numbers " + shown_ + " where a number is wanted" +
                                       onInputLine(firstLine));
  }

 private:
  [[noreturn]] void malformed() const {
    throw FatalDiagnostic("IO-07",
                          "malformed pair in parentheses " + shown_ + onInputLine(line_->number));
  }

  void readNumber() {
    if (values_.atEnd()) {
      requireWholeLine(*line_);
      malformed();
    }
    const ValueToken number = values_.number();
    if (number.runsToLineEnd) requireWholeLine(*line_);
    if (number.text.empty()) malformed();
    convert(number.number, number.text, *line_);
  }

  void skipBlanksAllowingLineEnd() {
    values_.skipBlanks();
    if (!values_.atEnd()) return;
    requireWholeLine(*line_);
    line_ = lines_.readLine();
    if (line_ == nullptr) throw FatalDiagnostic("IO-09", "end of input inside the pair " + shown_);
    values_ = ValueTokenizer(line_->text());
    values_.skipBlanks();
  }

  void expect(char wanted) {
    if (values_.atEnd()) requireWholeLine(*line_);
    if (!values_.take(wanted)) malformed();
  }

  LineReader& lines_;
  const InputLine* line_;
  ValueTokenizer values_;
  std::string shown_;
};

[[noreturn, gnu::cold, gnu::noinline]] void rejectPair(LineReader& lines, const InputLine& line,
                                                       ValueTokenizer values,
                                                       std::string_view text) {
  PairReader(lines, line, values, text).reject();
}

}  // namespace

bool FreeFormReader::readNumbers(std::span<double* const> targets) {
  const InputLine* line = &nextLine(lines_);
  ValueTokenizer values(line->text());
  // The targets not yet served: from `next` to `last`.
  double* const* next = targets.data();
  double* const* const last = next + targets.size();
  // The usual value, a number, goes straight to its targets. The tokenizer
  // stops right after the last one wanted, so that the rest of the line is
  // still there to look at.
  const auto serveNumber = [&](const NumberScan& number, std::string_view text, bool runsToLineEnd,
                               std::int64_t repeat, std::string_view repeatText) {
    if (repeat != 1) checkRepeatCount(repeat, repeatText, line->number);
    if (runsToLineEnd) requireWholeLine(*line);
    const double value = convert(number, text, *line);
    if (repeat == 1) {
      **next++ = value;
    } else {
      for (double* const* const end = afterServing(next, last, repeat); next != end; ++next)
        **next = value;
    }
    return next != last;
  };
  ValueToken& value = other_;
  while (next != last && values.read(serveNumber, value)) {
    if (value.repeat != 1) checkRepeatCount(value.repeat, value.repeatText, line->number);
    if (value.runsToLineEnd) requireWholeLine(*line);
    switch (value.kind) {
      case ValueKind::kNumber: {
        const double number = convert(value.number, value.text, *line);
        for (double* const* const end = afterServing(next, last, value.repeat); next != end; ++next)
          **next = number;
        break;
      }
      case ValueKind::kNull:
        next = afterServing(next, last, value.repeat);
        break;
      case ValueKind::kEnd:
        line = &nextLine(lines_);
        values = ValueTokenizer(line->text());
        break;
      case ValueKind::kSlash:
        return false;
      case ValueKind::kPair:
        rejectPair(lines_, *line, values, value.text);
      case ValueKind::kTruthValue:
      case ValueKind::kText:
      case ValueKind::kOther:
        rejectValue(value, line->number);
    }
  }
  return values.holdsMoreValues();
}

}  // namespace jkspecies
