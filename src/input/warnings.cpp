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
  texts_.clear();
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
  constexpr std::string_view kText =
      "the line holds more values than were asked for; the rest is ignored";
  texts_ += kText;
  texts_ += '\n';
  warn(line, kText);
}

void Warnings::writeTexts(std::optional<std::int64_t> line, std::size_t from) {
  for (std::size_t at = from; at < texts_.size();) {
    const std::size_t end = texts_.find('\n', at);
    warn(line, std::string_view(texts_).substr(at, end - at));
    at = end + 1;
  }
}

void Warnings::checkValues(std::optional<std::int64_t> line) {
  if (!warningsOn_) return;
  const std::size_t from = texts_.size();
  appendValueWarnings(texts_, dataSet_->S, frequencies_, dataSet_->samples, dataSet_->form);
  writeTexts(line, from);
}

void Warnings::checkEstimate(std::optional<std::int64_t> line, const DataSetResult& result) {
  const std::size_t from = texts_.size();
  appendEstimateWarnings(texts_, result);
  if (texts_.size() != from && (warningsOn_ || hintsOn_)) {
    // Written where either stream is on: they are about the number itself.
    const bool on = warningsOn_;
    warningsOn_ = true;
    writeTexts(line, from);
    warningsOn_ = on;
  }
  // Why Chao's or the coverage estimate has no value goes to the warnings
  // field alone: it is no mistake in the data, and an empty cell is not
  // misread.
  appendRichnessWarnings(texts_, result);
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
