// The seams between the console layer and the outside world: a source of input
// bytes and a sink for output bytes. The program binds them to file descriptors
// (fd_streams.h); tests and fuzzers bind them to memory
// (tests/support/memory_streams.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Whether a read may have to wait for the input to arrive (a pipe or a
  // terminal with nothing in it yet); false when it cannot tell.
  virtual bool mayWait() const { return false; }
  // Whether the bytes come from a regular file, which holds them all already:
  // no read waits for a person or a peer; false when it cannot tell.
  virtual bool isRegularFile() const { return false; }
  // For a regular file: fills the front of `buffer` with the bytes that lie
  // `ahead` bytes past the next one read() gives, without moving on, and
  // returns their count, less than the buffer's size only at the end. Safe
  // on several threads at once while read() and skip() are not called.
  // Throws InputError when the system cannot read; by default, always: only
  // a regular file has its bytes at hand ahead of time.
  virtual std::size_t readAhead(std::uint64_t ahead, std::span<char> buffer);
  // Moves on past the next `count` bytes (fewer where the input ends first),
  // as if read() had given them. Throws InputError when the system cannot.
  virtual void skip(std::uint64_t count);
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Delivers all of `bytes`, or throws OutputError.
  virtual void write(std::span<const char> bytes) = 0;

  // Takes the first `count` bytes of `buffer`, which holds `capacity`, to
  // deliver them, and leaves in `buffer` one of the same capacity to fill next
  // (also when it throws). A sink that writes in the background keeps the
  // buffer until it is written and leaves another one; by default the bytes
  // are written at once and the buffer stays. Throws OutputError for a
  // failure not yet reported.
  virtual void handOver(std::unique_ptr<char[]>& buffer, std::size_t capacity, std::size_t count) {
    static_cast<void>(capacity);
    write({buffer.get(), count});
  }

  // Returns once every byte handed over is delivered; throws OutputError for a
  // failure not yet reported.
  virtual void drain() {}
};

// The system's text for the error number `error` (an errno value copied at
// the failing call), safe to call from any thread.
std::string errorText(int error);

// Writes `text` to `sink`, ignoring a failure: for messages on the error
// stream, where nowhere is left to report one (the exit status still tells).
void writeQuietly(ByteSink& sink, std::string_view text);

}  // namespace jkspecies
