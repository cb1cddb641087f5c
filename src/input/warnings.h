// Warnings of data that the estimation takes as given but that are likely
// mistakes: S below the sum of the frequencies, a negative or fractional
// frequency, f_1 = 0, an answer line with more values than were asked for, an
// incidence data set of fewer than 2 or more than 50 samples; and of tables
// that read but look wrong (their reader names the input and line). Each is
// one line on the error stream, naming the data set and, where the data set
// came from lines of its own, the input line. The run goes on.
//
// Hints say what to do about a failure or a likely mistake: one line each,
// "jkspecies: hint: ...", on the error stream, also where warnings are off.
//
// The lines are built in place in a buffer (console_io/message_buffer.h) and
// written in few large writes; whoever writes output that must come after
// them writes them first (console_io/messages_first.h), or calls flush().
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "console_io/message_buffer.h"
#include "input/data_set.h"
#include "jkspecies/result_fields.h"

namespace jkspecies {

class Warnings {
 public:
  // Warnings go to `errors`; with none they are off, as in the dialogue
  // without options. Hints go to `hints`; with none they are off. Where both
  // are given they are the same stream (std::invalid_argument otherwise):
  // one buffer keeps their order.
  explicit Warnings(ByteSink* errors, ByteSink* hints = nullptr);

  // The data set that later warnings are about, and its frequencies f_1 ..
  // f_n, which checkValues() reads; both must outlive them. Its title is read
  // when the first of them is written. Its warnings' texts start empty.
  void setDataSet(std::int64_t number, const DataSetHead& dataSet,
                  std::span<const double> frequencies = {});

  // The answer on `line` held more values than were asked for.
  void moreValuesThanAskedFor(std::int64_t line);

  // Checks the values of the data set as read (S, its frequencies, its
  // samples: appendValueWarnings); `line` is where it ended.
  void checkValues(std::optional<std::int64_t> line);

  // Checks its estimate (appendEstimateWarnings): these are written also
  // where the warnings of the data are off, as in the plain dialogue, since
  // they are about the number it gives. Those of Chao's estimate and ACE/ICE
  // (appendRichnessWarnings) are kept, not written.
  void checkEstimate(std::optional<std::int64_t> line, const DataSetResult& result);

  // The texts of the data set's warnings so far, each ended by a line feed,
  // whether written or not: its warnings field.
  std::string_view texts() const { return texts_; }
  // Takes `texts` as warnings of the data set, already written elsewhere (by
  // its reader).
  void addTexts(std::string_view texts) { texts_ += texts; }

  // A warning about `input` itself rather than one data set: "jkspecies:
  // warning: INPUT, input line N: TEXT".
  void warnOfInput(std::string_view input, std::optional<std::int64_t> line, std::string_view text);

  // "jkspecies: hint: TEXT".
  void hint(std::string_view text);

  // "jkspecies: hint: data set N \"TITLE\", input line L: TEXT", of the data
  // set set last; without a line, the data set alone.
  void hintOfDataSet(std::optional<std::int64_t> line, std::string_view text);

  // Data set `number`, read from the dialogue, had an empty title line and
  // then failed: likely a blank line between data sets.
  void hintOfEmptyTitle(std::int64_t number);

  // Writes every line held.
  void flush() { messages_.flush(); }
  // The buffer of the lines.
  MessageBuffer& messages() { return messages_; }
  const MessageBuffer& messages() const { return messages_; }

 private:
  // A warning's line in place: its start up to the ": " before the text, and
  // its end.
  char* startWarning(std::optional<std::int64_t> line);
  void endLine(char* end);
  void warn(std::optional<std::int64_t> line, std::string_view text);
  // Writes a line for each text of texts_ from `from` on.
  void writeTexts(std::optional<std::int64_t> line, std::size_t from);
  // `data set N "TITLE"`, made at the first message of the data set.
  const std::string& description();

  bool warningsOn_;
  bool hintsOn_;
  MessageBuffer messages_;
  std::int64_t number_ = 0;
  const DataSetHead* dataSet_ = nullptr;
  std::span<const double> frequencies_;
  std::string description_;
  bool described_ = false;
  std::string texts_;
};

}  // namespace jkspecies
