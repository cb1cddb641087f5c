// The console dialogue as a source of data sets: for each one the prompts,
// then the title, S and t, and the frequencies, read free-form. Values that an
// answer leaves out keep what the data set before had; t starts at 5 each time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console_io/free_form_reader.h"
#include "console_io/line_reader.h"
#include "console_io/record_writer.h"
#include "input/data_set_source.h"
#include "input/warnings.h"

namespace jkspecies {

// The dialogue's prompts, in the order it asks them for each data set.
enum class Prompt : char {
  kTitle,        // " ", then "TITLE:"
  kCounts,       // "INPUT TOTAL SPECIES, NUMBER OF FREQUENCIES:"
  kFrequencies,  // "INPUT FREQUENCIES:"
};

// Writes the lines of `prompt`.
void writePrompt(RecordWriter& output, Prompt prompt);

// Where the dialogue's prompts go: written as they are asked, or kept with
// the data sets to be written among their reports.
class PromptWriter {
 public:
  virtual ~PromptWriter() = default;
  virtual void prompt(Prompt prompt) = 0;
};

class Dialogue : public DataSetSource {
 public:
  // With `prompts`, writes each prompt before its answer is read, as on the
  // console; without, reads the same answers silently. Answer lines with more
  // values than were asked for are told to `warnings`, and so are hints about
  // a first data set that looks like a table (a header line, a UTF-16
  // byte-order mark). Without `promptFirstTitle` the first TITLE: prompt is
  // taken as written already (by the dialogue of the file before).
  Dialogue(LineReader& lines, PromptWriter* prompts, Warnings& warnings,
           bool promptFirstTitle = true);

  // Writes " " and "TITLE:", reads a title (false at the end of the input),
  // then S and t and the frequencies. t of 51 or more ends the run ("DS-01").
  bool next(DataSet& dataSet) override;

  bool titleRead() const override { return titleRead_; }
  std::optional<std::int64_t> lastLine() const override { return lines_.lineNumber(); }

 private:
  static void prompt(PromptWriter* prompts, Prompt prompt);
  void readAnswer(std::span<double* const> targets);
  // Out of line, as rejectClassCount: the warning's text takes no room in
  // next()'s frame.
  [[gnu::cold, gnu::noinline]] void warnOfMoreValues();
  // Out of line, so that its buffer takes no room in next()'s frame.
  [[noreturn, gnu::cold, gnu::noinline]] void rejectClassCount(double t) const;
  // S and t of the first data set, and the hints its lines call for.
  [[gnu::cold, gnu::noinline]] void readFirstCounts(const DataSet& dataSet);
  void hintOfTable(std::string_view firstLine, std::string_view countsLine);

  LineReader& lines_;
  FreeFormReader numbers_;
  PromptWriter* prompts_;
  Warnings& warnings_;
  std::array<double*, 2> countTargets_{};                // &S, &t
  std::array<double*, kMaxClasses> frequencyTargets_{};  // &f[1] ... &f[kMaxClasses]
  const DataSet* targetsOf_ = nullptr;                   // whose frequencies they are
  bool titleRead_ = false;
  bool skipTitlePrompt_;
  bool first_ = true;
  std::string firstLine_;  // the first title's whole line, for hintOfTable
};

}  // namespace jkspecies
