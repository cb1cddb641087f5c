/*
 * Fills one reused record per data set, from beginDataSet() through writeRow(), and passes it to
 * write() at either ending.
 */
#include "output/data_set_record.h"

#include <algorithm>

namespace jkspecies {

void RecordingWriter::beginDataSet(const DataSetHeader& header) {
  record_.number = header.number;
  record_.title.assign(trimmedTitle(header.dataSet->title));
  record_.S = header.dataSet->S;
  record_.t = header.dataSet->t;
  record_.n = header.n;
  // Rows and result of the previous data set must go here; status and message are overwritten at
  // either ending, and level stays as constructed.
  record_.orders.clear();
  record_.result.reset();
}

void RecordingWriter::writeTitleBlock(const Title&) {}

void RecordingWriter::writeRow(std::int32_t k, double estimate, double standardError,
                               double statistic, double probability) {
  record_.orders.push_back({k, estimate, standardError, statistic, std::min(probability, 1.0)});
}

void RecordingWriter::writeResults(const FinalEstimate& result) {
  record_.result = result;
  record_.status = "ok";
  record_.message.clear();
  write(record_);
}

void RecordingWriter::writeFailure(const ComputationFailure& failure) {
  // Rows collected before the failure are dropped, so a failed record carries no orders.
  record_.orders.clear();
  record_.result.reset();
  record_.status = failure.tag();
  record_.message = failure.sentence();
  write(record_);
}

}  // namespace jkspecies
