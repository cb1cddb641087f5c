// Results as JSON Lines: one object per data set per line, holding the fields
// of jkspecies/result_fields.h that have a JSON place, in the order of their
// ranks, nested objects and lists included; null stands where a CSV cell is
// empty. Every line is valid UTF-8: bytes of a title that are not valid
// UTF-8 become U+FFFD (output/json_string.h). A line is written in place in
// the output's buffer, from room reserved for the longest it can be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console_io/record_writer.h"
#include "output/result_writer.h"

namespace jkspecies {

// The most bytes the line of `result` can take, its line feed included.
std::size_t jsonLineCapacity(const DataSetResult& result);

class JsonLinesWriter : public ResultWriter {
 public:
  explicit JsonLinesWriter(RecordWriter& output) : output_(output) {}

  void write(const DataSetResult& result, std::string_view paddedTitle) override;

 private:
  RecordWriter& output_;
  // Where a line too long for the output's buffer is built (a title or a
  // message of tens of kilobytes).
  std::string longLine_;
};

}  // namespace jkspecies
