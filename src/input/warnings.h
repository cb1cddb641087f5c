// Warnings of data that the estimation takes as given but that are likely
// mistakes: S below the sum of the frequencies, a negative or fractional
// frequency, f_1 = 0, an answer line with more values than were asked for.
// Each is one line on the error stream, naming the data set and, where the data
// set came from lines of its own, the input line. The run goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console_io/byte_stream.h"
#include "input/data_set.h"

namespace jkspecies {

class Warnings {
 public:
  // Warnings go to `errors`; with none they are off, as in the dialogue
  // without options.
  explicit Warnings(ByteSink* errors) : errors_(errors) {}

  // The data set that later warnings are about; `dataSet` must outlive them.
  void setDataSet(std::int64_t number, const DataSet& dataSet);

  // The answer on `line` held more values than were asked for.
  void moreValuesThanAskedFor(std::int64_t line);

  // Checks the values of the data set as read; `line` is where it ended.
  void checkValues(std::optional<std::int64_t> line);

 private:
  void warn(std::optional<std::int64_t> line, const std::string& text);

  ByteSink* errors_;
  std::int64_t number_ = 0;
  const DataSet* dataSet_ = nullptr;
};

}  // namespace jkspecies
