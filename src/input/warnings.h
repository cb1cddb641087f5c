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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console_io/byte_stream.h"
#include "input/data_set.h"

namespace jkspecies {

class Warnings {
 public:
  // Warnings go to `errors`; with none they are off, as in the dialogue
  // without options. Hints go to `hints`; with none they are off.
  explicit Warnings(ByteSink* errors, ByteSink* hints = nullptr) : errors_(errors), hints_(hints) {}

  // The data set that later warnings are about; `dataSet` must outlive them.
  void setDataSet(std::int64_t number, const DataSet& dataSet);

  // The answer on `line` held more values than were asked for.
  void moreValuesThanAskedFor(std::int64_t line);

  // Checks the values of the data set as read; `line` is where it ended.
  void checkValues(std::optional<std::int64_t> line);

  // A warning about `input` itself rather than one data set: "jkspecies:
  // warning: INPUT, input line N: TEXT".
  void warnOfInput(std::string_view input, std::optional<std::int64_t> line,
                   const std::string& text);

  // "jkspecies: hint: TEXT".
  void hint(const std::string& text);

 private:
  void warn(std::optional<std::int64_t> line, const std::string& text);

  ByteSink* errors_;
  ByteSink* hints_;
  std::int64_t number_ = 0;
  const DataSet* dataSet_ = nullptr;
};

}  // namespace jkspecies
