// Byte source and sink over POSIX file descriptors, for standard input,
// standard output and standard error.
#pragma once

#include "console_io/byte_stream.h"

namespace jkspecies {

class FileDescriptorSource : public ByteSource {
 public:
  explicit FileDescriptorSource(int fd) : fd_(fd) {}
  // Retries reads interrupted by a signal; any other failure is an InputError.
  std::size_t read(std::span<char> buffer) override;
  // Whether nothing is there to read yet (a pipe or terminal with no bytes
  // waiting in it); a file always has its bytes, or its end, at hand.
  bool mayWait() const override;

 private:
  int fd_;
};

class FileDescriptorSink : public ByteSink {
 public:
  explicit FileDescriptorSink(int fd) : fd_(fd) {}
  // Writes until every byte is out, retrying short and interrupted writes,
  // and waiting (poll) where a descriptor set non-blocking by whoever opened
  // it is full; any other failure is an OutputError.
  void write(std::span<const char> bytes) override;

 private:
  void waitUntilWritable() const;

  int fd_;
};

}  // namespace jkspecies
