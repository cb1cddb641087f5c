// Everything the machine-readable formats say of one data set, collected as
// the estimation hands it out and written whole at its end: a row per data
// set or per order, or a JSON object, each a rendering of the same record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/result_writer.h"

namespace jkspecies {

struct OrderRecord {
  std::int32_t k;
  double estimate;
  double standardError;
  double statistic;
  double probability;  // at most 1: the tail approximation can pass 1 by a hair
};

struct DataSetRecord {
  std::int64_t number = 0;
  std::string title;  // without its trailing blanks
  double S = 0.0;
  double t = 0.0;
  int n = 0;
  double level = 0.0;
  std::vector<OrderRecord> orders;
  std::optional<FinalEstimate> result;  // empty when the computation failed
  std::string status;                   // "ok", or the failure's tag
  std::string message;                  // empty, or the failure's sentence
};

// Collects each data set into a record and hands it to write() at its end, as
// a result or as a failure; the run then goes on with the next data set.
class RecordingWriter : public ResultWriter {
 public:
  explicit RecordingWriter(double level) { record_.level = level; }

  void beginDataSet(const DataSetHeader& header) override;
  void writeTitleBlock(const Title& title) override;
  void writeRow(std::int32_t k, double estimate, double standardError, double statistic,
                double probability) override;
  void writeResults(const FinalEstimate& result) override;
  void writeFailure(const ComputationFailure& failure) override;

 protected:
  virtual void write(const DataSetRecord& record) = 0;

 private:
  DataSetRecord record_;
};

}  // namespace jkspecies
