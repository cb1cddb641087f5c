// A byte source that first hands every buffered output line to its sink, so
// that a prompt is out before the program waits for its answer: where the read
// may wait, it also waits until the sink has delivered them (a sink that
// writes in the background may still hold them). Reads are large and few, so
// the output still goes out in large writes.
#pragma once

#include "console_io/byte_stream.h"
#include "console_io/record_writer.h"

namespace jkspecies {

class FlushBeforeRead : public ByteSource {
 public:
  FlushBeforeRead(ByteSource& source, RecordWriter& output) : source_(source), output_(output) {}

  std::size_t read(std::span<char> buffer) override {
    if (source_.mayWait()) {
      output_.finish();
    } else {
      output_.flush();
    }
    return source_.read(buffer);
  }
  bool mayWait() const override { return source_.mayWait(); }
  bool isRegularFile() const override { return source_.isRegularFile(); }
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override {
    return source_.readAhead(ahead, buffer);
  }
  void skip(std::uint64_t count) override { source_.skip(count); }

 private:
  ByteSource& source_;
  RecordWriter& output_;
};

}  // namespace jkspecies
