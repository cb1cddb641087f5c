// Lines for the error stream (warnings and hints), gathered in a buffer and
// handed on together: a run that warns of most of its data sets then makes a
// few large writes instead of one for each line. A failure to write them is
// ignored, as for every message on the error stream: nowhere is left to
// report it, and the run goes on.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "console_io/byte_stream.h"

namespace jkspecies {

class MessageBuffer {
 public:
  // The most bytes held before they are written: as many as a buffer of the
  // results, so that the messages take about as many writes as the results.
  static constexpr std::size_t kBound = std::size_t{1} << 18;

  // Writes to `target`; with none, nothing is ever added.
  explicit MessageBuffer(ByteSink* target) : target_(target) {}
  // Writes what is left. Nothing may leave a destructor, not even the memory
  // a failure's message would need: then they are lost.
  ~MessageBuffer() {
    try {
      flush();
    } catch (...) {
    }
  }
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;

  // Room for `size` bytes (size <= kBound) at the buffer's end, built in
  // place, writing what is held first where they would pass kBound; the
  // caller hands over the end of what it wrote with commit().
  char* reserve(std::size_t size) {
    if (kBound - used_ < size || !buffer_) [[unlikely]] {
      makeRoom();
    }
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Adds `text`, of any length.
  void append(std::string_view text);

  // The bytes held, not yet written.
  std::size_t held() const { return used_; }

  // Writes everything held, in one write.
  void flush();

 private:
  void makeRoom();

  ByteSink* target_;
  // Made at the first message; left uninitialized: only what is added is
  // ever written.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace jkspecies
