#include "input/warnings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/shortest_number.h"

namespace jkspecies {

namespace {

constexpr std::string_view kWarningStart = "jkspecies: warning: ";
constexpr std::string_view kHintStart = "jkspecies: hint: ";
constexpr std::string_view kInputLine = ", input line ";

// Room for what a data set's warning holds after its description: the input
// line, and the longest text with its numbers (the sum of 50 frequencies, two
// doubles of kShortestCapacity), with plenty to spare.
constexpr std::size_t kWarningRoom = 512;

// The most digits (and sign) of a 64-bit integer.
constexpr std::size_t kIntegerCapacity = 20;

char* put(char* out, std::string_view text) {
  // An empty view may hold no pointer, which memcpy must not get.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

template <typename Integer>
char* putInteger(char* out, Integer value) {
  return std::to_chars(out, out + kIntegerCapacity, value).ptr;
}

// "f_I".
char* putFrequencyName(char* out, int i) { return putInteger(put(out, "f_"), i); }

// "f_1", "f_1 + f_2", "f_1 + ... + f_n".
char* putSumOfFrequencies(char* out, int n) {
  out = putFrequencyName(out, 1);
  if (n == 1) return out;
  return putFrequencyName(put(out, n == 2 ? " + " : " + ... + "), n);
}

void appendInputLine(MessageBuffer& messages, std::optional<std::int64_t> line) {
  if (!line) return;
  char text[kInputLine.size() + kIntegerCapacity];
  messages.append({text, putInteger(put(text, kInputLine), *line)});
}

}  // namespace

Warnings::Warnings(ByteSink* errors, ByteSink* hints)
    : warningsOn_(errors != nullptr),
      hintsOn_(hints != nullptr),
      messages_(errors != nullptr ? errors : hints) {
  if (errors != nullptr && hints != nullptr && errors != hints) {
    throw std::invalid_argument("warnings and hints go to one stream");
  }
}

void Warnings::setDataSet(std::int64_t number, const DataSetHead& dataSet,
                          std::span<const double> frequencies) {
  number_ = number;
  dataSet_ = &dataSet;
  frequencies_ = frequencies;
  described_ = false;
}

const std::string& Warnings::description() {
  if (!described_) {
    description_.clear();
    appendDataSetDescription(description_, number_, dataSet_->trimmedTitle());
    described_ = true;
  }
  return description_;
}

char* Warnings::startWarning(std::optional<std::int64_t> line) {
  const std::string& described = description();
  char* out =
      put(messages_.reserve(kWarningStart.size() + described.size() + kWarningRoom), kWarningStart);
  out = put(out, described);
  if (line) out = putInteger(put(out, kInputLine), *line);
  return put(out, ": ");
}

void Warnings::endLine(char* end) {
  *end = '\n';
  messages_.commit(end + 1);
}

void Warnings::warn(std::optional<std::int64_t> line, std::string_view text) {
  if (!warningsOn_) return;
  endLine(put(startWarning(line), text));
}

void Warnings::moreValuesThanAskedFor(std::int64_t line) {
  warn(line, "the line holds more values than were asked for; the rest is ignored");
}

void Warnings::warnOfFrequency(std::optional<std::int64_t> line, int i, double f,
                               std::string_view text) {
  char* out = put(putFrequencyName(startWarning(line), i), " = ");
  endLine(put(writeShortest(out, f), text));
}

void Warnings::warnOfSpeciesCount(std::optional<std::int64_t> line, double S, int n, double sum) {
  char* out = writeShortest(put(startWarning(line), "S = "), S);
  out = put(putSumOfFrequencies(put(out, " is smaller than "), n), " = ");
  endLine(writeShortest(out, sum));
}

void Warnings::warnOfCappedSamples(std::optional<std::int64_t> line, std::uint64_t samples) {
  char* out = putInteger(startWarning(line), samples);
  out = putInteger(put(out, " samples: t is capped at "), kMaxClasses);
  out = putInteger(put(out, ", and species found in more than "), kMaxClasses);
  endLine(put(out, " of them count in S only"));
}

void Warnings::checkValues(std::optional<std::int64_t> line) {
  if (!warningsOn_) return;
  const DataSetHead& dataSet = *dataSet_;
  const int n = static_cast<int>(frequencies_.size());
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double f = frequencies_[static_cast<std::size_t>(i) - 1];
    sum = sum + f;
    if (f < 0.0) {
      warnOfFrequency(line, i, f, " is negative; it enters the estimates as given");
    } else if (f != std::trunc(f)) {
      warnOfFrequency(line, i, f, " is not a whole number; it enters the estimates as given");
    }
  }
  if (n >= 1 && dataSet.S < sum) warnOfSpeciesCount(line, dataSet.S, n, sum);
  if (n >= 1 && frequencies_[0] == 0.0) {
    warn(line, "f_1 = 0: no species was seen only once, so the first-order estimate is S itself");
  }
  if (!dataSet.samples) return;
  const bool finite = dataSet.form == CoefficientForm::kFinite;
  if (*dataSet.samples == 1) {
    warn(line, finite ? "only 1 sample: the jackknife needs 2 or more, and the coefficients of 1 "
                        "sample have no order"
                      : "only 1 sample: the jackknife needs 2 or more, and with t = 1 no order "
                        "is tested");
  }
  // K samples have K orders in the limit form, K - 1 in the finite form.
  const std::uint64_t K = *dataSet.samples;
  const std::uint64_t orders = finite && K > 0 ? K - 1 : K;
  if (orders > kMaxClasses && n == kMaxClasses) {
    warnOfCappedSamples(line, K);
  }
}

void Warnings::warnOfInput(std::string_view input, std::optional<std::int64_t> line,
                           std::string_view text) {
  if (!warningsOn_) return;
  // Of any length: added piece by piece.
  messages_.append(kWarningStart);
  messages_.append(input);
  appendInputLine(messages_, line);
  messages_.append(": ");
  messages_.append(text);
  messages_.append("\n");
}

void Warnings::hint(std::string_view text) {
  if (!hintsOn_) return;
  messages_.append(kHintStart);
  messages_.append(text);
  messages_.append("\n");
}

void Warnings::hintOfEmptyTitle(std::int64_t number) {
  hint("data set " + std::to_string(number) +
       " has an empty title line: is there a blank line between data sets? Each data set is a "
       "title line and then its numbers, with no empty line before it");
}

void Warnings::hintOfDataSet(std::optional<std::int64_t> line, std::string_view text) {
  if (!hintsOn_) return;
  messages_.append(kHintStart);
  messages_.append(description());
  appendInputLine(messages_, line);
  messages_.append(": ");
  messages_.append(text);
  messages_.append("\n");
}

}  // namespace jkspecies
