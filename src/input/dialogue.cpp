#include "input/dialogue.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

namespace {

// The delimiter that splits `line` into 3 or more fields, as in a table's
// header, and how many times it occurs; none for a line of text.
std::pair<char, std::size_t> tableDelimiter(std::string_view line) {
  for (const char delimiter : {',', ';', '\t'}) {
    const auto count = static_cast<std::size_t>(std::count(line.begin(), line.end(), delimiter));
    if (count >= 2) return {delimiter, count};
  }
  return {'\0', 0};
}

bool beginsWithUtf16Mark(std::string_view text) {
  return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

}  // namespace

void writePrompt(RecordWriter& output, Prompt prompt) {
  switch (prompt) {
    case Prompt::kTitle:
      output.writeText(" ");
      output.writeText("TITLE:");
      return;
    case Prompt::kCounts:
      output.writeText("INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:");
      return;
    case Prompt::kFrequencies:
      output.writeText("INPUT FREQUENCIES:");
      return;
  }
}

Dialogue::Dialogue(LineReader& lines, PromptWriter* prompts, Warnings& warnings,
                   bool promptFirstTitle)
    : lines_(lines),
      numbers_(lines),
      prompts_(prompts),
      warnings_(warnings),
      skipTitlePrompt_(!promptFirstTitle) {}

bool Dialogue::next(DataSet& dataSet) {
  // Read once: the prompts' writes, bytes stored through a char pointer,
  // would have it read again before each.
  PromptWriter* const prompts = prompts_;
  dataSet.t = kDefaultClassCount;
  titleRead_ = false;
  if (skipTitlePrompt_) [[unlikely]] {
    skipTitlePrompt_ = false;
  } else {
    prompt(prompts, Prompt::kTitle);
  }
  if (!lines_.readTitle(dataSet.title)) return false;
  noteTitleLength(dataSet, lines_.lastLine().text());
  // The whole line, which the title may cut: a table's header is longer.
  if (first_) [[unlikely]] firstLine_.assign(lines_.lastLine().text());
  titleRead_ = true;
  // The targets are the data set's S and t and its frequencies: made once for
  // each data set object, which the loop keeps from one data set to the next.
  if (targetsOf_ != &dataSet) {
    countTargets_ = {&dataSet.S, &dataSet.t};
    for (std::size_t i = 0; i < frequencyTargets_.size(); ++i) {
      frequencyTargets_[i] = &dataSet.f[i + 1];
    }
    targetsOf_ = &dataSet;
  }
  prompt(prompts, Prompt::kCounts);
  if (first_) [[unlikely]] {
    readFirstCounts(dataSet);
  } else {
    readAnswer(countTargets_);
  }
  if (exceedsClassLimit(dataSet.t)) rejectClassCount(dataSet.t);
  prompt(prompts, Prompt::kFrequencies);
  const auto n = static_cast<std::size_t>(classCount(dataSet.t));
  readAnswer(std::span(frequencyTargets_).first(n));
  return true;
}

void Dialogue::prompt(PromptWriter* prompts, Prompt prompt) {
  if (prompts != nullptr) prompts->prompt(prompt);
}

void Dialogue::readAnswer(std::span<double* const> targets) {
  if (numbers_.readNumbers(targets)) warnOfMoreValues();
}

void Dialogue::readFirstCounts(const DataSet& dataSet) {
  first_ = false;
  const std::string title(dataSet.trimmedTitle());
  if (beginsWithUtf16Mark(title)) {
    warnings_.hint("the input begins with a UTF-16 byte-order mark: save it as UTF-8");
  }
  try {
    readAnswer(countTargets_);
  } catch (const FatalDiagnostic&) {
    hintOfTable(firstLine_, lines_.lastLine().text());
    throw;
  }
  hintOfTable(firstLine_, lines_.lastLine().text());
}

// The first line splits into fields as a table's header does, and the next
// as often: the input is likely a table.
void Dialogue::hintOfTable(std::string_view firstLine, std::string_view countsLine) {
  const auto [delimiter, count] = tableDelimiter(firstLine);
  if (count == 0 || std::count(countsLine.begin(), countsLine.end(), delimiter) !=
                        static_cast<std::ptrdiff_t>(count)) {
    return;
  }
  warnings_.hint("the first line " + quoteForDiagnostic(firstLine) +
                 " looks like the header of a table: to read a table give --input=incidence "
                 "(samples by species) or --input=abundance (sites by species)");
}

void Dialogue::warnOfMoreValues() { warnings_.moreValuesThanAskedFor(lines_.lineNumber()); }

void Dialogue::rejectClassCount(double t) const {
  throw FatalDiagnostic("DS-01", "the number of frequencies " + shortestText(t) +
                                     " exceeds the limit of " + std::to_string(kMaxClasses) +
                                     " frequency classes" + onInputLine(lines_.lineNumber()));
}

}  // namespace jkspecies
