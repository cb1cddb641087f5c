// Results as JSON Lines: one object per data set per line, holding what the
// CSV rows hold and the rows of every order, with the keys of
// result_fields.h:
//
//   {"data_set":1,"title":"SAMPLE","S":31,"t":5,"n":5,"samples":null,
//    "frequencies":[20,5,3,2,1],"orders":[{"order":1,"estimate":51,"se":...,
//    "statistic":...,"p":...},...],"selected_order":3,"theta":...,
//    "estimate":...,"se":...,"ci":{"level":0.95,"method":"log-normal",
//    "lower":...,"upper":...},"alpha":...,"status":"ok","message":null}
//
// null stands where a CSV cell is empty; f1 and f2 are the first two of the
// frequencies. Every line is valid UTF-8: bytes of a title that are not valid
// UTF-8 become U+FFFD (output/json_string.h). A line is written in place in
// the output's buffer, from room reserved for the longest it can be.
#pragma once

#include <cstddef>
#include <string>

#include "console_io/record_writer.h"
#include "output/result_fields.h"
#include "output/result_writer.h"

namespace jkspecies {

// The most bytes the line of `result` can take, its line feed included.
std::size_t jsonLineCapacity(const DataSetResult& result, const SummaryFields& fields);

class JsonLinesWriter : public ResultWriter {
 public:
  // `level` is the interval's.
  JsonLinesWriter(RecordWriter& output, double level) : output_(output), level_(level) {}

  void write(const DataSetResult& result) override;

 private:
  RecordWriter& output_;
  double level_;
  // Where a line too long for the output's buffer is built (a title or a
  // message of tens of kilobytes).
  std::string longLine_;
};

}  // namespace jkspecies
