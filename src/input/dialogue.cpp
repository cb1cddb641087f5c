#include "input/dialogue.h"

#include <string>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"

namespace jkspecies {

Dialogue::Dialogue(LineReader& lines, RecordWriter* prompts, Warnings& warnings)
    : lines_(lines), numbers_(lines), prompts_(prompts), warnings_(warnings) {}

bool Dialogue::next(DataSet& dataSet) {
  // Read once: the prompts' writes, bytes stored through a char pointer,
  // would have it read again before each.
  RecordWriter* const prompts = prompts_;
  dataSet.t = kDefaultClassCount;
  titleRead_ = false;
  prompt(prompts, " ");
  prompt(prompts, "TITLE:");
  if (!lines_.readTitle(dataSet.title)) return false;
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
  prompt(prompts, "INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:");
  readAnswer(countTargets_);
  if (exceedsClassLimit(dataSet.t)) rejectClassCount(dataSet.t);
  prompt(prompts, "INPUT FREQUENCIES:");
  const auto n = static_cast<std::size_t>(classCount(dataSet.t));
  readAnswer(std::span(frequencyTargets_).first(n));
  return true;
}

void Dialogue::prompt(RecordWriter* prompts, std::string_view text) {
  if (prompts != nullptr) prompts->writeText(text);
}

void Dialogue::readAnswer(std::span<double* const> targets) {
  if (numbers_.readNumbers(targets)) warnOfMoreValues();
}

void Dialogue::warnOfMoreValues() { warnings_.moreValuesThanAskedFor(lines_.lineNumber()); }

void Dialogue::rejectClassCount(double t) const {
  throw FatalDiagnostic("DS-01", "the number of frequencies " + shortestText(t) +
                                     " exceeds the limit of " + std::to_string(kMaxClasses) +
                                     " frequency classes" + onInputLine(lines_.lineNumber()));
}

}  // namespace jkspecies
