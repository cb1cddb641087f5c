// A byte source that first hands every buffered output line to its sink, so
// that a prompt is out before the program waits for its answer. Reads are
// large and few, so the output still goes out in large writes.
#pragma once

#include "console_io/byte_stream.h"
#include "console_io/record_writer.h"

namespace jkspecies {

class FlushBeforeRead : public ByteSource {
 public:
  FlushBeforeRead(ByteSource& source, RecordWriter& output) : source_(source), output_(output) {}

  std::size_t read(std::span<char> buffer) override {
    output_.flush();
    return source_.read(buffer);
  }

 private:
  ByteSource& source_;
  RecordWriter& output_;
};

}  // namespace jkspecies
