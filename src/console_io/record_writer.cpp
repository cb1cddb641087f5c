/*
 * Moves buffered lines on to the sink; long texts are cut up and go back through writeText, and
 * every path flushes before it bypasses the buffer, which keeps the order.
 */
#include "console_io/record_writer.h"

#include <cstring>
#include <stdexcept>

namespace jkspecies {

namespace record_writer_detail {

void failTextPastLineEnd() { throw std::logic_error("a text field passes the end of the line"); }

}  // namespace record_writer_detail

RecordWriter::RecordWriter(ByteSink& sink)
    : sink_(&sink), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void RecordWriter::writeLongText(std::string_view text) {
  while (!text.empty()) {
    // A text of 2 x kRecordCapacity + 1 characters gives three lines, the last of one character.
    const std::string_view piece = text.substr(0, kRecordCapacity);
    writeText(piece);
    text.remove_prefix(piece.size());
  }
}

void RecordWriter::writeBytes(std::string_view bytes) {
  if (kBufferSize - used_ < bytes.size()) flush();
  // Such a size has always forced the flush above, so no held line is overtaken.
  if (bytes.size() > kBufferSize) {
    sink_->write(bytes);
    return;
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void RecordWriter::flush() {
  if (used_ == 0) return;
  const std::size_t count = used_;
  // Whatever happens in the sink, these lines are not offered again.
  used_ = 0;
  // The sink may swap buffer_ here, so a pointer from reserveBytes does not outlive a flush.
  sink_->handOver(buffer_, kBufferSize, count);
}

void RecordWriter::finish() {
  flush();
  sink_->drain();
}

}  // namespace jkspecies
