// Byte source and sink over POSIX file descriptors, for standard input,
// standard output and standard error.
#pragma once

#include <string>
#include <utility>

#include "console_io/byte_stream.h"

namespace jkspecies {

class FileDescriptorSource : public ByteSource {
 public:
  explicit FileDescriptorSource(int fd) : fd_(fd) {}
  // Retries reads interrupted by a signal, and waits (poll) where a
  // descriptor set non-blocking by whoever opened it has nothing yet; any
  // other failure is an InputError.
  std::size_t read(std::span<char> buffer) override;
  // Whether nothing is there to read yet (a pipe or terminal with no bytes
  // waiting in it); a file always has its bytes, or its end, at hand.
  bool mayWait() const override;
  bool isRegularFile() const override;
  // pread(2) at the descriptor's offset and `ahead` past it.
  std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer) override;
  // lseek(2) where the descriptor can seek, else reads.
  void skip(std::uint64_t count) override;

 private:
  void waitUntil(short events) const;

  int fd_;
};

class FileDescriptorSink : public ByteSink {
 public:
  // `destination` names the descriptor's file in a failure's diagnostic.
  explicit FileDescriptorSink(int fd, std::string destination = "standard output")
      : fd_(fd), destination_(std::move(destination)) {}
  // Writes until every byte is out, retrying short and interrupted writes,
  // and waiting (poll) where a descriptor set non-blocking by whoever opened
  // it is full; any other failure is an OutputError naming the destination.
  void write(std::span<const char> bytes) override;

 private:
  void waitUntilWritable() const;

  int fd_;
  std::string destination_;
};

}  // namespace jkspecies
