// The interface of an output format's writer. The estimation is done before a
// writer sees anything: a writer reads a data set's result (the fields of
// jkspecies/result_fields.h) and writes it.
#pragma once

#include <string_view>

#include "jkspecies/result_fields.h"

namespace jkspecies {

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Writes the data set; `paddedTitle` is its title as read, the 80 columns
  // the report prints whole. A writer that has no place for a failure (the
  // report) throws it as a FatalDiagnostic, which ends the run.
  virtual void write(const DataSetResult& result, std::string_view paddedTitle) = 0;
  // Writes what comes once before every data set (a table's header line);
  // by default nothing.
  virtual void writeHeader() {}
};

}  // namespace jkspecies
