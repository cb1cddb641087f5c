// The seams between the console layer and the outside world: a source of input
// bytes and a sink for output bytes. The program binds them to file descriptors
// (fd_streams.h); tests and fuzzers bind them to memory
// (tests/support/memory_streams.h).
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace jkspecies {

// A failure of the system to deliver input; `what()` names the cause.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of the system to take output; `what()` names the cause, and
// `destination()` what could not be written, as a diagnostic names it.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(const std::string& cause, std::string destination = "standard output")
      : std::runtime_error(cause), destination_(std::move(destination)) {}

  const std::string& destination() const { return destination_; }

 private:
  std::string destination_;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the front of `buffer` with the next input bytes and returns their
  // count, at least 1 while input remains; 0 means the input has ended.
  // Throws InputError when the system cannot read.
  virtual std::size_t read(std::span<char> buffer) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Delivers all of `bytes`, or throws OutputError.
  virtual void write(std::span<const char> bytes) = 0;
};

// Writes `text` to `sink`, ignoring a failure: for messages on the error
// stream, where nowhere is left to report one (the exit status still tells).
void writeQuietly(ByteSink& sink, std::string_view text);

}  // namespace jkspecies
